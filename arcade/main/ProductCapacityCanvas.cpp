/*
 * Registers ProductCapacityCanvas as a component without declaring further fields.
 */
#include "arcade/main/ProductCapacityCanvas.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ProductCapacityCanvas, ProductCapacityCanvasBase) {}

}  // namespace ih
