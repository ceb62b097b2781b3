/*
 * Makes items of one product kind by copying its template and tagging the copy with the
 * definition.
 */
#include "arcade/base/ProductDefinitionBase.h"

#include "arcade/base/ProductItem.h"
#include "engine/core/Log.h"
#include "engine/reflect/Instantiate.h"

namespace ih {

IH_ASSET(ProductDefinitionBase, AssetRecord) {
  t.Field("productItemTemplate", &ProductDefinitionBase::productItemTemplate);
  t.Field("title", &ProductDefinitionBase::title);
  t.Field("icon", &ProductDefinitionBase::icon);
  t.Field("useCustomBounds", &ProductDefinitionBase::useCustomBounds);
  t.Field("customBounds", &ProductDefinitionBase::customBounds);
}

ProductItem* ProductDefinitionBase::Generate(Transform* parent) {
  if (!productItemTemplate) {
    Log::Error(Str("Product '", name(), "' has no productItemTemplate; no item made"));
    return nullptr;
  }
  GameObject* copy = Instantiate(*productItemTemplate, parent);
  auto* item = copy->AddComponent<ProductItem>();
  // Containers match items by this pointer and save its name, so an item without it would be
  // missing from their records.
  item->definition = this;
  return item;
}

}  // namespace ih
