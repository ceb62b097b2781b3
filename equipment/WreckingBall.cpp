/*
 * Ties a chained ball to its vehicle and breaks it off when its health is gone. StartCR joins the
 * first link to the vehicle's body, Wrecker touches arrive at OnWreckerTriggerEnter and go on to
 * RamHit, and hits on the Health come back through HealthListener, which picks Impact or Die.
 */
#include "equipment/WreckingBall.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "equipment/ShieldBase.h"
#include "vehicle/Health.h"
#include "vehicle/Vehicle.h"

namespace ih {

IH_COMPONENT(WreckingBall, VehicleItemBase) {
  t.Field("damage", &WreckingBall::damage);
  t.Field("firstChain", &WreckingBall::firstChain);
  t.Method("SetDamage", &WreckingBall::SetDamage);
  t.Method("SetDamageTemp", &WreckingBall::SetDamageTemp);
  t.Method("SetHealth", &WreckingBall::SetHealth);
}

Routine WreckingBall::StartCR() {
  Vehicle* owner = ownerVehicle();
  if (firstChain && owner && owner->rBody)
    firstChain->set_connectedBody(owner->rBody.get());
  else
    Log::Warning(Str("WreckingBall '", gameObject().name(), "' has no chain or no vehicle body to hang from"));
  co_await Wait::EndOfFrame();
}

void WreckingBall::Awake() {
  VehicleItemBase::Awake();
  if (Health* h = GetComponentInChildren<Health>()) h->Init([this](Vector3 v, bool dead) { HealthListener(v, dead); });
}

void WreckingBall::SetHealth(float _value) {
  Health* h = GetComponentInChildren<Health>();
  if (!h) return;
  h->fullEnergy = h->currentEnergy = _value;
  // Set here as well as in Awake, so a Health added to the ball after Awake ran still reports to
  // it.
  h->listener = [this](Vector3 v, bool dead) { HealthListener(v, dead); };
}

void WreckingBall::OnWreckerTriggerEnter(Collider& other) { RamHit(*this, other, damage); }

void WreckingBall::HealthListener(Vector3 _hitVelocity, bool _dead) {
  // Die clears active, so a broken ball neither flashes nor breaks a second time. An item not yet
  // switched on ignores its hits in the same way.
  if (!active) return;
  if (_dead)
    Die(_hitVelocity);
  else
    Impact();
}

void WreckingBall::Die(Vector3 _hitVelocity) {
  (void)_hitVelocity;
  active = false;
  if (firstChain) firstChain->set_connectedBody(nullptr);
  transform().SetParent(nullptr, true);
}

}  // namespace ih
