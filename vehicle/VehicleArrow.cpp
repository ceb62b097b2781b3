#include "vehicle/VehicleArrow.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(VehicleArrow, Behaviour) {}

}  // namespace ih
