#pragma once
// An equipment class with no behaviour of its own: what a rocket launcher does comes from the other
// components of its template (an aiming gun that fires homing missiles).
#include "equipment/VehicleItemBase.h"

namespace ih {

class RocketLauncher : public VehicleItemBase {};

}  // namespace ih
