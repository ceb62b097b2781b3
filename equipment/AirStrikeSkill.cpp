#include "equipment/AirStrikeSkill.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tween.h"
#include "equipment/Bullet.h"
#include "game/GameSounds.h"
#include "game/Lazy.h"
#include "vehicle/Vehicle.h"

namespace ih {

// The tuned numbers are registered like the guns' ranges, so a copy of a configured skill keeps them.
struct AirStrikeSkillAccess {
  static void Fields(TypeBuilder<AirStrikeSkill>& t) { t.PrivateField("rocketCount", &AirStrikeSkill::rocketCount); }
};

IH_COMPONENT(AirStrikeSkill, VehicleItemBase) {
  t.Field("targetProjectorTemplate", &AirStrikeSkill::targetProjectorTemplate);
  t.Field("rocketTemplate", &AirStrikeSkill::rocketTemplate);
  AirStrikeSkillAccess::Fields(t);
  t.Method("SetDamage", &AirStrikeSkill::SetDamage);
  t.Method("SetDamageTemp", &AirStrikeSkill::SetDamageTemp);
  t.Method("SetCooldown", &AirStrikeSkill::SetCooldown);
}

void AirStrikeSkill::SetDamage(float _value) { rocketCount = Mathf::RoundToInt(_value); }

void AirStrikeSkill::SetDamageTemp(float _addPercent) {
  // Works on the current count, so repeated calls compound: 4 rockets with 50 percent become 6,
  // then 9. A small bonus can round away, as 3 with 10 percent stays 3.
  rocketCount = Mathf::RoundToInt(static_cast<float>(rocketCount) * (1.f + _addPercent / 100.f));
}

void AirStrikeSkill::StateListener(JoystickSkillButtonState _state) {
  if (_state != JoystickSkillButtonState::DurationStart) return;
  if (!Lazy::playerVehicle || target) return;
  if (!targetProjectorTemplate) {
    Log::Warning(Str("AirStrikeSkill '", gameObject().name(), "' has no targetProjectorTemplate: no strike"));
    return;
  }
  // Parented to the skill, so the slide is measured in the skill's own space and follows the
  // vehicle.
  target = Instantiate(*targetProjectorTemplate, &transform());
  StartCoroutine(MarkerCR());
}

Routine AirStrikeSkill::MarkerCR() {
  // The marker starts ahead and slides back onto the moving skill, so it stops where the car was.
  Transform& marker = target->transform();
  marker.set_localPosition({0.f, 0.f, kMarkerAhead});
  co_await Tweens::LocalMove(marker, Vector3::zero(), kSlideSeconds);
  // A slide killed halfway (the level ended) calls no strike; the marker just stays.
  if (!target || target->transform().localPosition().sqrMagnitude() > 1e-8f) co_return;
  // Keeps the world position while leaving the parent. Otherwise the marker would go on riding
  // with the vehicle during the salvo.
  target->transform().SetParent(nullptr, true);
  StartCoroutine(StrikeCR());
}

Routine AirStrikeSkill::StrikeCR() {
  for (int i = 0; i < rocketCount; ++i) {
    // Without the car the strike stops and the marker stays: the level is over anyway.
    if (!Lazy::playerVehicle || !target) co_return;
    if (!rocketTemplate) {
      Log::Warning(Str("AirStrikeSkill '", gameObject().name(), "' has no rocketTemplate"));
      break;
    }
    const Vector3 m = target->transform().position();
    Vector3 from{m.x - Random::Range(kBackMin, kBackMax), kRocketHeight, m.z - Random::Range(kBackMin, kBackMax)};
    Vector3 aim{m.x + Random::Range(-kAimSpread, kAimSpread), m.y, m.z + Random::Range(-kAimSpread, kAimSpread)};
    Bullet* rocket = Instantiate(*rocketTemplate, from, Quaternion::identity());
    rocket->transform().LookAt(aim);
    rocket->friendlyFire = false;
    rocket->Init(Vector3::zero(), kRocketRange, "Player");
    GameSounds::Play(rocket->fireSound(), from);
    co_await Wait::Seconds(Random::Range(kGapMin, kGapMax));
  }
  if (target) Destroy(target.get());
  target = nullptr;
}

}  // namespace ih
