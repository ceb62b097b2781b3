/*
 * Registers the abstract demand job type under ActorJobBase, adding no fields.
 */
#include "arcade/base/ActorDemandJobBase.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ActorDemandJobBase, ActorJobBase) {}

}  // namespace ih
