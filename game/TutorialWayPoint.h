#pragma once
// One gate of the tutorial's course: a trigger volume the player's car drives through. Passing it
// switches the gate off, which is what the lesson waits for; in the reverse pass only a car in reverse
// gear counts, and one going forwards gets the hint instead.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace ih {

class TutorialWayPoint : public Behaviour {
 public:
  static constexpr float kHintPopSeconds = 0.3f;
  static constexpr float kHintShownSeconds = 3.f;

  bool useReverseGear = false;         // only counts when passed in reverse gear
  Ref<Transform> useReverseGearInfo;   // the hint shown when passed in the wrong gear

  void Start() override;
  void OnTriggerEnter(Collider& other) override;

 private:
  void ShowHint();
};

}  // namespace ih
