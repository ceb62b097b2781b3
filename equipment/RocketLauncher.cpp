/*
 * Registers the type with its base and adds no fields.
 */
#include "equipment/RocketLauncher.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(RocketLauncher, VehicleItemBase) {}

}  // namespace ih
