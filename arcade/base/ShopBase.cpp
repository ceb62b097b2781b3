/*
 * Registers ShopBase under BuildingBase, adding no fields of its own.
 */
#include "arcade/base/ShopBase.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ShopBase, BuildingBase) {}

}  // namespace ih
