/*
 * Registers the two image references by name; containersDict is not registered here.
 */
#include "arcade/base/ProductProgressCanvasBase.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ProductProgressCanvasBase, Behaviour) {
  t.Field("productImage", &ProductProgressCanvasBase::productImage);
  t.Field("progressImage", &ProductProgressCanvasBase::progressImage);
}

}  // namespace ih
