#pragma once
// One unit of a product in the scene. Containers hold these; the stacking layouts read their bounds.
#include "arcade/base/ProductDefinitionBase.h"
#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/ui/UIEvent.h"

namespace ih {

class ProductItem : public Behaviour {
 public:
  // Raised with the item as its object goes, so whoever animates it can let go.
  UIEvent1<ProductItem*> Destroyed;
  Ref<ProductDefinitionBase> definition;
  Ref<GameObject> reservedFor;  // who has claimed the item; none when free
  bool isStacked = false;       // settled into its place in a carried stack

  // In the item's own local space: the definition's custom box when it asks for one, else measured from
  // the item's meshes on first read; then kept.
  Bounds bounds();
  void set_bounds(const Bounds& b);
  // Keeps the current box to come back to with ResetBounds.
  void OverrideBounds(const Bounds& b);
  void ResetBounds();

  void OnDestroy() override;

 private:
  bool boundsAssinged = false;
  Bounds mBounds;
  Bounds _originalBounds;
};

}  // namespace ih
