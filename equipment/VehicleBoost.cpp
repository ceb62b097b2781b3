/*
 * Keeps no state of its own: a setter fetches the vehicle through Owner and writes one turbo field
 * there, or logs an error and drops the value. The plain setters overwrite the field and the Temp
 * ones scale what it holds, so the base value has to come first and repeated Temp calls compound.
 */
#include "equipment/VehicleBoost.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "vehicle/Vehicle.h"

namespace ih {

IH_COMPONENT(VehicleBoost, VehicleItemBase) {
  t.Method("SetSpeed", &VehicleBoost::SetSpeed);
  t.Method("SetSpeedTemp", &VehicleBoost::SetSpeedTemp);
  t.Method("SetCooldown", &VehicleBoost::SetCooldown);
  t.Method("SetCooldownTemp", &VehicleBoost::SetCooldownTemp);
  t.Method("SetCapacity", &VehicleBoost::SetCapacity);
  t.Method("SetCapacityTemp", &VehicleBoost::SetCapacityTemp);
}

namespace {
Vehicle* Owner(VehicleBoost& boost) {
  Vehicle* v = boost.ownerVehicle();
  if (!v) Log::Error(Str("VehicleBoost '", boost.gameObject().name(), "' is not on a vehicle; its setting is lost"));
  return v;
}
}  // namespace

void VehicleBoost::SetSpeed(float _value) {
  if (Vehicle* v = Owner(*this)) v->topTurboSpeed = _value;
}
void VehicleBoost::SetSpeedTemp(float _addPercent) {
  if (Vehicle* v = Owner(*this)) v->topTurboSpeed *= 1.f + _addPercent / 100.f;
}
void VehicleBoost::SetCooldown(float _value) {
  // The value arrives in hundredths: 50 is stored as 0.5.
  if (Vehicle* v = Owner(*this)) v->turboCooldown = _value / 100.f;
}
void VehicleBoost::SetCooldownTemp(float _addPercent) {
  // Divides where the other Temp setters multiply, so a positive percentage shortens the cooldown:
  // 0.5 with 25 becomes 0.4.
  if (Vehicle* v = Owner(*this)) v->turboCooldown /= 1.f + _addPercent / 100.f;
}
void VehicleBoost::SetCapacity(float _value) {
  if (Vehicle* v = Owner(*this)) v->turboCapacity = _value;
}
void VehicleBoost::SetCapacityTemp(float _addPercent) {
  if (Vehicle* v = Owner(*this)) v->turboCapacity *= 1.f + _addPercent / 100.f;
}

}  // namespace ih
