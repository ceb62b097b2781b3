/*
 * Implements contact damage and breakable equipment. RamHit turns the owner vehicle's speed into
 * damage on an opposing warrior. ShieldBase binds its Health to HealthListener, which passes each
 * hit on to Impact or Die; both paths depend on active, which Die clears.
 */
#include "equipment/ShieldBase.h"

#include "engine/core/GameObject.h"
#include "engine/device/Haptics.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "vehicle/Health.h"
#include "vehicle/Vehicle.h"
#include "vehicle/Warrior.h"

namespace ih {

namespace {
constexpr float kRamMinSpeed = 10.f;  // at or below this nothing is hurt
constexpr float kRamDamagePerSpeed = 0.2f;
}  // namespace

bool RamHit(VehicleItemBase& item, Collider& other, float damage) {
  if (!item.active) return false;
  Vehicle* owner = item.ownerVehicle();
  if (!owner || !owner->rBody) return false;
  GameObject& hit = other.gameObject();
  Warrior* warrior = hit.GetComponentInParent<Warrior>();
  // The owner's own parts and warriors with the same tag are left out.
  if (!warrior || warrior == owner || warrior->tag() == owner->tag()) return false;
  const float speed = owner->rBody->GetPointVelocity(item.transform().position()).magnitude();
  if (!(speed > kRamMinSpeed)) return false;
  // Health is looked up on the touched object itself, not its parents, so touching a child part
  // without one does no damage.
  Health* health = hit.GetComponent<Health>();
  if (!health) return false;
  Haptics::LightTap();
  // At speed 20 with damage 5 the hit is 20 * 0.2 + 5 = 9.
  health->Hit(owner->rBody->velocity(), speed * kRamDamagePerSpeed + damage);
  return true;
}

IH_COMPONENT(ShieldBase, VehicleItemBase) {
  t.Field("damage", &ShieldBase::damage);
  t.Method("SetDamage", &ShieldBase::SetDamage);
  t.Method("SetDamageTemp", &ShieldBase::SetDamageTemp);
  t.Method("SetHealth", &ShieldBase::SetHealth);
}

Health* ShieldBase::health() {
  if (mHealth) return mHealth.get();
  Health* h = GetComponent<Health>();
  if (!h) return nullptr;
  // Stored before Init, so later reads return early and the listener is bound once.
  mHealth = h;
  h->Init([this](Vector3 v, bool dead) { HealthListener(v, dead); });
  return h;
}

void ShieldBase::SetHealth(float _value) {
  // Sets both values, so changing the maximum also refills the item.
  if (Health* h = health()) h->fullEnergy = h->currentEnergy = _value;
}

void ShieldBase::HealthListener(Vector3 _hitVelocity, bool _dead) {
  if (!active) return;
  if (_dead)
    Die(_hitVelocity);
  else
    Impact();
}

void ShieldBase::Die(Vector3 _hitVelocity) {
  // Cleared first, so further hits on the loose part are ignored and it stops ramming.
  active = false;
  transform().SetParent(nullptr, true);
  Rigidbody* body = GetComponent<Rigidbody>();
  // An existing body is reused; otherwise one is added so that physics can move the part.
  if (!body) body = gameObject().AddComponent<Rigidbody>();
  body->set_velocity(_hitVelocity + Vector3{0.f, kBreakOffUpSpeed, 0.f});
  if (Collider* c = GetComponent<Collider>()) c->isTrigger = false;
}

}  // namespace ih
