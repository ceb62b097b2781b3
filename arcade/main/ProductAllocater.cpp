/*
 * Registers ProductAllocater as a component without declaring further fields.
 */
#include "arcade/main/ProductAllocater.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ProductAllocater, ProductAllocaterBase) {}

}  // namespace ih
