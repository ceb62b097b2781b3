/*
 * Registers the concrete building and its tunable grow-in time, which Animate passes to the base's
 * GrowIn.
 */
#include "arcade/main/Building.h"

#include "arcade/base/OrvoConfigurableAttribute.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(Building, BuildingBase) {
  OrvoConfigurableAttribute::Mark(t);
  t.Field("appearDuration", &Building::appearDuration);
}

void Building::Animate() { GrowIn(appearDuration); }

}  // namespace ih
