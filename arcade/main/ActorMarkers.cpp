/*
 * Registers the two concrete marker components, adding no fields.
 */
#include "arcade/main/ActorMarkers.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(DemanderActor, DemanderActorBase) {}
IH_COMPONENT(SupplierActor, SupplierActorBase) {}

}  // namespace ih
