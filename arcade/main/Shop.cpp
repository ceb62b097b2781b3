/*
 * Registers the shop's layout and animates it by growing in.
 */
#include "arcade/main/Shop.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(Shop, ShopBase) { t.Field("layout", &Shop::layout); }

void Shop::Animate() { GrowIn(0.3f); }

}  // namespace ih
