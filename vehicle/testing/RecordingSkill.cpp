/*
 * Registers RecordingSkill under its base, so that loaded templates can carry it.
 */
#include "vehicle/testing/RecordingSkill.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(RecordingSkill, VehicleItemBase) {}

}  // namespace ih
