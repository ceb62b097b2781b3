#pragma once
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace ih {

// A breakable piece of a vehicle's body. Pieces fall off in hierarchy order as the vehicle loses energy
// and come back when it heals.
class VehicleBodyPart : public Behaviour {
 public:
  Ref<Transform> attachPoint;  // where a soldier that jumps onto the vehicle holds on
};

}  // namespace ih
