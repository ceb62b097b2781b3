/*
 * Keeps an ordered item list in step with the scene, the layout, the label and, for permanent
 * containers, the saved record. Pull and UseProduct change the list first, save through the
 * ProductPulled and ProductUsed hooks, then reorder and refresh the label. The definition and
 * index forms of UseProduct end in the item form. Reservations are stored on the items and end
 * when an item is pulled or used. Load rebuilds the list by passing newly generated items through
 * Pull.
 */
#include "arcade/base/ProductContainerBase.h"

#include <algorithm>

#include "arcade/base/ProductAllocaterBase.h"
#include "arcade/base/ProductCapacityCanvasBase.h"
#include "arcade/base/ProductContainerSequencerBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_RECORD(ProductContainerSaveData) { t.Field("productItems", &ProductContainerSaveData::productItems); }

IH_COMPONENT(ProductContainerBase, StorableBehaviour) {
  t.Field("products", &ProductContainerBase::products);
  t.Field("productCapacityCanvas", &ProductContainerBase::productCapacityCanvas);
}

ProductContainerSequencerBase* ProductContainerBase::sequencer() {
  if (!mSequencer) {
    mSequencer = GetComponent<ProductContainerSequencerBase>();
    // The lookup is tried again on later calls, so a sequencer added afterwards is still found;
    // only the error is limited to once.
    if (!mSequencer && !missingSequencerReported_) {
      missingSequencerReported_ = true;
      Log::Error(Str("Product container '", gameObject().name(), "' has no sequencer on its object; it holds nothing"));
    }
  }
  return mSequencer.get();
}

int ProductContainerBase::capacity() {
  ProductContainerSequencerBase* s = sequencer();
  return s ? s->GetCapacity() : 0;
}

void ProductContainerBase::Awake() {
  productCapacityCanvas = GetComponentInChildren<ProductCapacityCanvasBase>(true);
  if (productCapacityCanvas) {
    auto* allocater = GetComponentInParent<ProductAllocaterBase>(true);
    if (allocater && !allocater->definitions.empty())
      productCapacityCanvas->SetProductDefiniton(allocater->definitions.front().get());
  }
  RefreshLabel();
}

bool ProductContainerBase::Available() {
  const int cap = capacity();
  // Reserved items still take up room until they are used. With a capacity of 0 this is never
  // true.
  return cap == -1 || productCount() < cap;
}

void ProductContainerBase::Purge() {
  std::erase_if(products, [](const Ref<ProductItem>& p) { return !p; });
}

void ProductContainerBase::RefreshLabel() {
  if (productCapacityCanvas) productCapacityCanvas->SetText(productCount(), capacity());
}

ProductItem* ProductContainerBase::ReserveProduct(const ProductDefinitionBase* definition, GameObject* reservedFor) {
  // Entries whose item has gone must be dropped first, because the loop reads each item without a
  // null test.
  Purge();
  for (auto it = products.rbegin(); it != products.rend(); ++it) {
    ProductItem* p = it->get();
    if (p->definition.get() == definition && !p->reservedFor) {
      p->reservedFor = reservedFor;
      return p;
    }
  }
  return nullptr;
}

ProductItem* ProductContainerBase::ReserveProduct(int index, GameObject* reservedFor) {
  // No purge here, as it would shift the indexes under the caller; an entry whose item has gone
  // gives null.
  if (index < 0 || index >= productCount()) return nullptr;
  ProductItem* p = products[static_cast<size_t>(index)].get();
  if (p) p->reservedFor = reservedFor;
  return p;
}

void ProductContainerBase::Pull(ProductItem* product, GameObject* interactor) {
  (void)interactor;
  if (!product) return;
  product->isStacked = false;
  Transform& t = product->transform();
  t.SetParent(&transform(), true);
  t.set_localRotation(Quaternion::identity());
  products.emplace_back(product);
  // Comes after the append because the hook saves the list; called earlier, it would write a
  // record without the new item.
  ProductPulled(product);
  Purge();
  if (ProductContainerSequencerBase* s = sequencer()) s->Reorder();
  RefreshLabel();
}

ProductItem* ProductContainerBase::UseProduct(ProductItem* product, GameObject* interactor) {
  (void)interactor;
  auto it = std::find_if(products.begin(), products.end(), [product](const Ref<ProductItem>& p) { return p.get() == product; });
  // The null test matters even after a match: an entry whose item has gone also compares equal to
  // a null `product`.
  if (!product || it == products.end()) return nullptr;
  products.erase(it);
  product->transform().SetParent(nullptr, true);
  ProductUsed(product);
  Purge();
  if (ProductContainerSequencerBase* s = sequencer()) s->Reorder();
  RefreshLabel();
  return product;
}

ProductItem* ProductContainerBase::UseProduct(const ProductDefinitionBase* definition, GameObject* interactor) {
  // Walks from the newest end and returns at once, since the item form erases from the list being
  // walked.
  for (auto it = products.rbegin(); it != products.rend(); ++it)
    if (*it && (*it)->definition.get() == definition) return UseProduct(it->get(), interactor);
  return nullptr;
}

ProductItem* ProductContainerBase::UseProduct(int index, GameObject* interactor) {
  if (index < 0 || index >= productCount()) return nullptr;
  return UseProduct(products[static_cast<size_t>(index)].get(), interactor);
}

bool ProductContainerBase::HasProduct(const ProductDefinitionBase* definition) {
  Purge();
  return std::any_of(products.begin(), products.end(), [definition](const Ref<ProductItem>& p) {
    return p->definition.get() == definition && !p->reservedFor;
  });
}

void ProductContainerBase::ProductPulled(ProductItem* product) {
  // The claim ends with the move; left in place, it would make HasProduct pass over the item in
  // its new container.
  if (product) product->reservedFor = nullptr;
  Save();
}

void ProductContainerBase::ProductUsed(ProductItem* product) {
  if (product) product->reservedFor = nullptr;
  Save();
}

void ProductContainerBase::DestroyAllProducts() {
  for (const Ref<ProductItem>& p : products)
    if (p) Destroy(&p->gameObject());
  // Cleared before saving, so a permanent container records an empty list.
  products.clear();
  Save();
  if (ProductContainerSequencerBase* s = sequencer()) s->Reorder();
  RefreshLabel();
}

void ProductContainerBase::Save() {
  if (!isPermanent) return;
  ProductContainerSaveData data;
  data.productItems.reserve(products.size());
  for (const Ref<ProductItem>& p : products)
    if (p && p->definition) data.productItems.push_back(p->definition->name());
  Prefs::SetRecord(storageKey(), data);
}

void ProductContainerBase::Load() {
  ProductContainerSaveData data;
  if (!Prefs::GetRecord(storageKey(), data)) return;  // never written, or not a record (warned)
  for (const std::string& name : data.productItems) {
    ProductDefinitionBase* definition =
        Resources::Exists(name) ? Resources::Load<ProductDefinitionBase>(name) : nullptr;
    if (!definition) {
      Log::Warning("ProductDefinition not found: You need to put all productDefinitions into Resources folder root");
      continue;
    }
    // Pull appends, so names stored oldest first come back in order, after any items already held.
    // It does not check for room, and in a permanent container it rewrites the record each time,
    // which is why the names are read into `data` before the loop.
    if (ProductItem* item = definition->Generate(&transform())) Pull(item, nullptr);
  }
}

}  // namespace ih
