/*
 * Registers the body part component and its single field with the type registry.
 */
#include "vehicle/VehicleBodyPart.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(VehicleBodyPart, Behaviour) { t.Field("attachPoint", &VehicleBodyPart::attachPoint); }

}  // namespace ih
