/*
 * Registers the two marker components under Behaviour, with no fields to load.
 */
#include "arcade/base/ActorMarkers.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(DemanderActorBase, Behaviour) {}
IH_COMPONENT(SupplierActorBase, Behaviour) {}

}  // namespace ih
