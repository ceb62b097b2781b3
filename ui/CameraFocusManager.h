#pragma once
// Shows the player each build site that has just become available: the camera flies to it, stays a
// moment and comes back. Sites unlocked together are shown one after another, and the camera returns
// to the gameplay view only after the last.
//
//   CameraFocusManager::AddUnlockedArea(&site->gameObject());   // nothing happens without a manager
#include <vector>

#include "engine/camerarig/CameraBrain.h"
#include "engine/camerarig/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/ui/UIEvent.h"

namespace ih {

class CameraFocusManager : public Behaviour {
 public:
  static inline Ref<CameraFocusManager> Instance;

  // Areas waiting to be shown; the head is the one being shown.
  std::vector<Ref<GameObject>> history;
  float rotateX = 60;
  float rotateY = -115;
  float distance = 15;
  float delayDuration = 0;  // seconds before the flight starts
  float waitDuration = 1;   // seconds the camera stays on the area
  CameraBlendDefinition blendDefinition;
  Ref<VirtualCamera> vcamNew;

  UIEvent OnTransitionStarted;    // the flight begins
  UIEvent OnTransitionReachArea;  // the camera has arrived
  UIEvent OnTransitionFinished;   // the stay is over and the camera heads back (or on)

  static void AddUnlockedArea(GameObject* _unlockedArea);
  void AddUnlockedAreaClass(GameObject* _unlockedArea);

  void Awake() override;
  void OnDestroy() override;

  // Whether a flight is under way (for tests and listeners that poll).
  bool isTransitioning() const { return routine_.running(); }

 private:
  void StartTransition();
  Routine TransitionCR();
  void Release();

  RoutineHandle routine_;
};

}  // namespace ih
