/*
 * Fires bullets at a steady interval while the item is active. FixedUpdate gathers time and calls
 * Fire, which places a bullet under the barrel and hands it the vehicle's velocity, the range and
 * the owner tag resolved in Start.
 */
#include "equipment/ConstantMachineGun.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "equipment/Bullet.h"
#include "game/GameSounds.h"
#include "vehicle/Vehicle.h"

namespace ih {

// A friend of the gun, so the private range can be registered along with the public fields.
struct ConstantMachineGunAccess {
  static void Fields(TypeBuilder<ConstantMachineGun>& t) {
    t.PrivateField("range", &ConstantMachineGun::range);
  }
};

IH_COMPONENT(ConstantMachineGun, VehicleItemBase) {
  t.Field("barrel", &ConstantMachineGun::barrel);
  t.Field("source", &ConstantMachineGun::source);
  t.Field("bulletTemplate", &ConstantMachineGun::bulletTemplate);
  t.Field("fireRate", &ConstantMachineGun::fireRate);
  ConstantMachineGunAccess::Fields(t);
  t.Method("Fire", &ConstantMachineGun::Fire);
  t.Method("SetFireRate", &ConstantMachineGun::SetFireRate);
  t.Method("SeRange", &ConstantMachineGun::SeRange);
}

// Turns a rating into seconds between shots, so higher is faster: 90 gives 0.2 s, 100 gives 0.1 s.
// From 110 up the gun fires on each physics step.
void ConstantMachineGun::SetFireRate(float _value) { fireRate = (110.f - _value) * 0.01f; }
// 0 gives a range of 30, 100 gives 60.
void ConstantMachineGun::SeRange(float _value) { range = _value * 0.3f + 30.f; }

void ConstantMachineGun::Start() {
  ResolveOwnerTag();
  if (!bulletTemplate)
    Log::Error(Str("ConstantMachineGun on '", gameObject().name(), "': bulletTemplate is not set; it cannot fire"));
  VehicleItemBase::Start();
}

void ConstantMachineGun::FixedUpdate() {
  if (!active) return;
  cooldown += Time::deltaTime();
  if (cooldown > fireRate) Fire();
}

void ConstantMachineGun::Fire() {
  cooldown = 0.f;
  if (!bulletTemplate) return;
  // Parented so that Init can find the shooter above it; Init then detaches it.
  Bullet* bullet = Instantiate(*bulletTemplate, barrel ? barrel.get() : &transform());
  Vehicle* owner = ownerVehicle();
  Vector3 inherited = owner && owner->rBody ? owner->rBody->velocity() : Vector3::zero();
  bullet->Init(inherited, range, ownerTag);
  GameSounds::Play(GameSound::ShotRapid, bullet->transform().position());
}

}  // namespace ih
