/*
 * Registers the abstract activator type as a Behaviour, without any fields.
 */
#include "arcade/base/ActivatorBase.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ActivatorBase, Behaviour) {}

}  // namespace ih
