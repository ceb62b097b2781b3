/*
 * Registers the abstract condition type, which has no fields of its own.
 */
#include "arcade/base/DependencyBase.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(DependencyBase, Behaviour) {}

}  // namespace ih
