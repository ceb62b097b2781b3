#pragma once
// An ordered list of product items with a capacity, laid out by the sequencer on the same object and
// saved, when permanent, as the names of its items' definitions under its storage key:
// {"productItems":["Apple","Apple","Bread"]}. Moving an item between containers is UseProduct on the
// source, then Pull on the target.
#include <string>
#include <vector>

#include "arcade/base/ProductContainerSequencerBase.h"
#include "arcade/base/ProductItem.h"
#include "arcade/base/StorableBehaviour.h"

namespace ih {

class ProductCapacityCanvasBase;

struct ProductContainerSaveData {
  std::vector<std::string> productItems;  // definition names, oldest first
};

class ProductContainerBase : public StorableBehaviour {
 public:
  std::vector<Ref<ProductItem>> products;  // index 0 is the oldest item
  Ref<ProductCapacityCanvasBase> productCapacityCanvas;

  // The layout on the same object, found on first use. A container without one holds nothing and
  // says so once.
  ProductContainerSequencerBase* sequencer();
  void set_sequencer(ProductContainerSequencerBase* s) { mSequencer = s; }

  virtual int productCount() const { return static_cast<int>(products.size()); }
  void Awake() override;
  // Room for one more (always, with an unlimited layout).
  virtual bool Available();
  // Claims the newest free item of that definition for `reservedFor`; none when there is none.
  virtual ProductItem* ReserveProduct(const ProductDefinitionBase* definition, GameObject* reservedFor);
  // Claims the item at `index` whatever it was reserved for; none past the end.
  virtual ProductItem* ReserveProduct(int index, GameObject* reservedFor);
  // Makes the item this container's newest, laid out by the sequencer. It does not check for room
  // (callers ask Available first) and does not take the item out of another container's list.
  virtual void Pull(ProductItem* product, GameObject* interactor);
  // Takes the item out and detaches it to the scene root, keeping its world placement. Null when the
  // item is not in this container.
  virtual ProductItem* UseProduct(ProductItem* product, GameObject* interactor);
  // The newest item of that definition, reserved or not; null when there is none.
  virtual ProductItem* UseProduct(const ProductDefinitionBase* definition, GameObject* interactor);
  virtual ProductItem* UseProduct(int index, GameObject* interactor);
  // Some free (unreserved) item of that definition.
  virtual bool HasProduct(const ProductDefinitionBase* definition);
  virtual void ProductPulled(ProductItem* product);
  virtual void ProductUsed(ProductItem* product);
  virtual void DestroyAllProducts();

  void Load() override;
  void Save() override;

  // The capacity of the layout (0 without one); -1 is unlimited.
  int capacity();

 protected:
  // Drops entries whose item has gone, keeping the order.
  void Purge();
  void RefreshLabel();

 private:
  Ref<ProductContainerSequencerBase> mSequencer;
  bool missingSequencerReported_ = false;
};

}  // namespace ih
