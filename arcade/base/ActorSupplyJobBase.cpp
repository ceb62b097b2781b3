/*
 * Registers the supply job under ActorJobBase, adding no fields of its own.
 */
#include "arcade/base/ActorSupplyJobBase.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ActorSupplyJobBase, ActorJobBase) {}

}  // namespace ih
