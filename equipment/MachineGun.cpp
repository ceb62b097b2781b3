/*
 * Aims and fires a gun by itself, in two loops that share targetEnemy. The start routine looks for
 * an enemy every 0.3 s while the gun is active; each physics step counts the cooldown, fires if a
 * target is held, then moves the aim point and turns the gun after it. The range both limits the
 * search and goes to the bullets.
 */
#include "equipment/MachineGun.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "equipment/Bullet.h"
#include "game/GameSounds.h"
#include "game/Lazy.h"
#include "game/Level.h"
#include "vehicle/Vehicle.h"

namespace ih {

struct MachineGunAccess {
  static void Fields(TypeBuilder<MachineGun>& t) {
    t.PrivateField("accuracy", &MachineGun::accuracy);
    t.PrivateField("range", &MachineGun::range);
  }
};

IH_COMPONENT(MachineGun, VehicleItemBase) {
  t.Field("particle", &MachineGun::particle);
  t.Field("barrel", &MachineGun::barrel);
  t.Field("source", &MachineGun::source);
  t.Field("target", &MachineGun::target);
  t.Field("bulletTemplate", &MachineGun::bulletTemplate);
  t.Field("fireRate", &MachineGun::fireRate);
  MachineGunAccess::Fields(t);
  t.Method("Fire", &MachineGun::Fire);
  t.Method("SetFireRate", &MachineGun::SetFireRate);
  t.Method("SetFireRateTemp", &MachineGun::SetFireRateTemp);
  t.Method("SetRange", &MachineGun::SetRange);
  t.Method("SetRangeTemp", &MachineGun::SetRangeTemp);
  t.Method("SetDamage", &MachineGun::SetDamage);
}

// Higher values fire faster: 10 waits 1 s between shots, 100 waits 0.1 s, and 110 brings the wait
// to zero.
void MachineGun::SetFireRate(float _value) { fireRate = (110.f - _value) * 0.01f; }
// Raises the rate, not the wait: 100 percent more halves the seconds between shots.
void MachineGun::SetFireRateTemp(float _addPercent) { fireRate = fireRate / (1.f + _addPercent / 100.f); }
// A value of 50 gives a range of 18.
void MachineGun::SetRange(float _value) { range = _value * 0.2f + 8.f; }
void MachineGun::SetRangeTemp(float _addPercent) { range = range * (1.f + _addPercent / 100.f); }
void MachineGun::SetDamage(float _value) { (void)_value; }

Routine MachineGun::StartCR() {
  ResolveOwnerTag();
  if (!bulletTemplate) Log::Error(Str("MachineGun on '", gameObject().name(), "': bulletTemplate is not set; it cannot fire"));
  if (target) {
    // Off the gun, the aim point no longer turns or travels with it, and OnDestroy has to remove
    // it.
    target->SetParent(nullptr, true);
    targetDetached_ = true;
  }
  for (;;) {
    if (active) {
      Level* level = Lazy::level.get();
      targetEnemy = level ? level->GetClosestEnemyTransfom(transform().position(), kMinTargetDistance, range, true)
                          : nullptr;
    }
    co_await Wait::Seconds(kRetargetSeconds);
  }
}

void MachineGun::FixedUpdate() {
  if (!active) return;
  const float dt = Time::deltaTime();
  cooldown += dt;
  // Fires before the aim moves, so a shot leaves along the previous step's aim.
  if (cooldown > fireRate && targetEnemy) Fire();
  if (!targetEnemy) return;
  Vector3 enemy = targetEnemy->position();
  Vector3 aim = enemy;
  if (target) {
    // At 50 units per second and a 0.02 s step it moves 1 unit.
    target->set_position(Vector3::MoveTowards(target->position(), enemy, accuracy * dt));
    aim = target->position();
  }
  if (source) source->LookAt(aim + Vector3{0.f, kAimRaise, 0.f});
}

void MachineGun::Fire() {
  cooldown = 0.f;
  if (particle) particle->Play();
  if (!bulletTemplate) return;
  Bullet* bullet = Instantiate(*bulletTemplate, barrel ? barrel.get() : &transform());
  Vehicle* owner = ownerVehicle();
  Vector3 inherited = owner && owner->rBody ? owner->rBody->velocity() : Vector3::zero();
  bullet->Init(inherited, range, ownerTag);
  GameSounds::Play(bullet->fireSound(), bullet->transform().position());
}

void MachineGun::OnDestroy() {
  if (targetDetached_ && target) Destroy(&target->gameObject());
}

}  // namespace ih
