#pragma once
// A trigger volume with its own framing of the player: walking in raises a camera of its own over the
// gameplay camera, walking out hands back after `waitDuration`. Zones stack: the one entered last is
// shown, and leaving it returns to the one still around the player.
#include <vector>

#include "engine/camerarig/CameraBrain.h"
#include "engine/camerarig/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/ui/UIEvent.h"

namespace ih {

class CameraZone : public Behaviour {
 public:
  // Zones whose camera is up, in the order they were entered (shared by every zone).
  static inline std::vector<Ref<CameraZone>> history;

  float rotateX = 60;
  float rotateY = 0;
  float distance = 15;
  float waitDuration = 1;  // seconds the framing stays after the player has left
  CameraBlendDefinition blendDefinition;
  UIEvent OnEnterStart, OnEnterEnd, OnExitStart, OnExitEnd;
  Ref<VirtualCamera> vcamNew;

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void OnDestroy() override;

  void Enter();
  void Exit();
  bool inHistory() const;

 private:
  Routine EnterCR();
  Routine ExitCR();
  static void PurgeHistory();
};

}  // namespace ih
