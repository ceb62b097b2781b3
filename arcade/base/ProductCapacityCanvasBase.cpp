/*
 * Turns an item count and a capacity into label text, and in the mode that hides the maximum also
 * switches the colour and the icon.
 */
#include "arcade/base/ProductCapacityCanvasBase.h"

#include "arcade/base/ProductDefinitionBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ProductCapacityCanvasBase, Behaviour) {
  t.Field("productImage", &ProductCapacityCanvasBase::productImage);
  t.Field("capacityText", &ProductCapacityCanvasBase::capacityText);
  t.Field("hideMaxCap", &ProductCapacityCanvasBase::hideMaxCap);
}

void ProductCapacityCanvasBase::SetProductDefiniton(ProductDefinitionBase* definition) {
  if (productImage && definition) productImage->sprite = definition->icon;
}

void ProductCapacityCanvasBase::SetText(int products, int capacity) {
  if (!capacityText) return;
  const bool unlimited = capacity < 0;
  if (!hideMaxCap) {
    capacityText->set_text(unlimited ? std::to_string(products) : Str(products, "/", capacity));
    return;
  }
  // A capacity of 0 counts as full even with no items (0 >= 0), so such a container reads "FULL"
  // in this mode.
  const bool full = !unlimited && products >= capacity;
  if (full) {
    capacityText->set_text("FULL");
    capacityText->color = Color(1, 0, 0, 1);
  } else {
    capacityText->set_text(std::to_string(products));
    // Colour and icon are set on both paths, since an earlier call may have left the text red and
    // the icon hidden.
    capacityText->color = Color(0, 0, 0, 1);
  }
  if (productImage) productImage->gameObject().SetActive(!full);
}

}  // namespace ih
