#pragma once
// The boost slot's item: it only sets the owner vehicle's turbo. Its setters need the owner, so the
// item belongs on a vehicle.
#include "equipment/VehicleItemBase.h"

namespace ih {

class VehicleBoost : public VehicleItemBase {
 public:
  void SetSpeed(float _value);
  void SetSpeedTemp(float _addPercent);
  void SetCooldown(float _value);
  void SetCooldownTemp(float _addPercent);
  void SetCapacity(float _value);
  void SetCapacityTemp(float _addPercent);
};

}  // namespace ih
