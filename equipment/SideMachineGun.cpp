/*
 * Fires volleys whose spacing is the gun's own heat. While the gun is active, each physics step
 * adds to the cooldown and each volley lengthens the wait; while it is not, the wait shrinks and
 * the cooldown stands still. The fire button's image follows that wait in both cases.
 */
#include "equipment/SideMachineGun.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "equipment/Bullet.h"
#include "game/GameSounds.h"
#include "vehicle/Vehicle.h"

namespace ih {

struct SideMachineGunAccess {
  static void Fields(TypeBuilder<SideMachineGun>& t) {
    t.PrivateField("range", &SideMachineGun::range);
  }
};

IH_COMPONENT(SideMachineGun, VehicleItemBase) {
  t.Field("barrels", &SideMachineGun::barrels);
  t.Field("bulletTemplate", &SideMachineGun::bulletTemplate);
  SideMachineGunAccess::Fields(t);
  t.Method("Fire", &SideMachineGun::Fire);
  t.Method("SetFireRate", &SideMachineGun::SetFireRate);
  t.Method("SetFireRateTemp", &SideMachineGun::SetFireRateTemp);
  t.Method("SetRange", &SideMachineGun::SetRange);
  t.Method("SetRangeTemp", &SideMachineGun::SetRangeTemp);
  t.Method("SetDamage", &SideMachineGun::SetDamage);
}

void SideMachineGun::SetRange(float _value) { range = _value * 0.3f + 30.f; }
void SideMachineGun::SetRangeTemp(float _addPercent) { range = range * (1.f + _addPercent / 100.f); }
// Writes the same range as SetRange, so whichever is called last decides it: 100 gives 60.
void SideMachineGun::SetDamage(float _value) { range = _value * 0.3f + 30.f; }

void SideMachineGun::Start() {
  ResolveOwnerTag();
  if (!bulletTemplate)
    Log::Error(Str("SideMachineGun on '", gameObject().name(), "': bulletTemplate is not set; it cannot fire"));
  VehicleItemBase::Start();
}

void SideMachineGun::FixedUpdate() {
  const float dt = Time::deltaTime();
  // Twice the wait maps the hottest 0.5 s to a full image.
  if (fireProgressImage)
    fireProgressImage->fillAmount = Mathf::MoveTowards(fireProgressImage->fillAmount, 2.f * fireRate, kFillSpeed * dt);
  if (active) {
    cooldown += dt;
    if (cooldown > fireRate) {
      // Heat goes on before the shot: from cold the waits become 0.05, 0.09, 0.13 s, and the 13th
      // volley reaches the cap.
      fireRate = std::min(fireRate + kHeatPerVolley, kHottestRate);
      Fire();
    }
  } else {
    // From the hottest, cooling fully takes about 123 steps.
    fireRate = std::max(fireRate - kCoolPerStep, kCoolestRate);
  }
}

void SideMachineGun::Fire() {
  cooldown = 0.f;
  if (!bulletTemplate) return;
  Vehicle* owner = ownerVehicle();
  Vector3 inherited = owner && owner->rBody ? owner->rBody->velocity() : Vector3::zero();
  for (const Ref<Transform>& barrel : barrels) {
    if (!barrel) continue;
    // Each bullet starts at its barrel; all share the vehicle's velocity.
    Instantiate(*bulletTemplate, barrel.get())->Init(inherited, range, ownerTag);
  }
  GameSounds::Play(GameSound::ShotSide, transform().position());  // one report for the volley
}

}  // namespace ih
