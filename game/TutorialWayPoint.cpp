/*
 * Switches a gate off when the player's car enters its trigger in an accepted gear, and otherwise
 * plays a hint.
 */
#include "game/TutorialWayPoint.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tween.h"
#include "game/Lazy.h"
#include "vehicle/JoystickBase.h"
#include "vehicle/Vehicle.h"

namespace ih {

IH_COMPONENT(TutorialWayPoint, Behaviour) {
  t.Field("useReverseGear", &TutorialWayPoint::useReverseGear);
  t.Field("useReverseGearInfo", &TutorialWayPoint::useReverseGearInfo);
}

void TutorialWayPoint::Start() {
  // Zero scale hides the hint until ShowHint grows it.
  if (useReverseGearInfo) useReverseGearInfo->set_localScale(Vector3::zero());
}

void TutorialWayPoint::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  Vehicle* car = Lazy::playerVehicle.get();
  // With no vehicle or joystick this is false, so a reverse gate stays on.
  bool reversing = car && car->joystick && car->joystick->gear() == -1;
  if (!useReverseGear || reversing) {
    gameObject().SetActive(false);
    return;
  }
  ShowHint();
}

void TutorialWayPoint::ShowHint() {
  Transform* hint = useReverseGearInfo.get();
  if (!hint) return;
  // The car may enter again during an earlier hint; its pending shrink must not cut the new one
  // short.
  Tweens::Kill(hint);
  Tweens::Scale(hint, Vector3::one(), kHintPopSeconds).SetEase(Ease::OutBack).OnComplete([hint] {
    Tweens::Scale(hint, Vector3::zero(), kHintPopSeconds).SetEase(Ease::InBack).SetDelay(kHintShownSeconds);
  });
}

}  // namespace ih
