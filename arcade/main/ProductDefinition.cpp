/*
 * Registers ProductDefinition as an asset without declaring further fields.
 */
#include "arcade/main/ProductDefinition.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_ASSET(ProductDefinition, ProductDefinitionBase) {}

}  // namespace ih
