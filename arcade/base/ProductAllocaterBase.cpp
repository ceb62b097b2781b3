#include "arcade/base/ProductAllocaterBase.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ProductAllocaterBase, Behaviour) { t.Field("definitions", &ProductAllocaterBase::definitions); }

}  // namespace ih
