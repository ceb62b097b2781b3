/*
 * Works out an item's local box on first read and keeps it behind one flag that a read or a write
 * sets, so the meshes are measured at most once.
 */
#include "arcade/base/ProductItem.h"

#include "arcade/base/TransformExtensions.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ProductItem, Behaviour) {
  t.Field("definition", &ProductItem::definition);
  t.Field("reservedFor", &ProductItem::reservedFor);
  t.Field("isStacked", &ProductItem::isStacked);
}

Bounds ProductItem::bounds() {
  if (!boundsAssinged) {
    if (definition && definition->useCustomBounds)
      mBounds = definition->customBounds;
    else
      mBounds = TransformExtensions::GetLocalBoundsForObject(transform());
    boundsAssinged = true;
  }
  return mBounds;
}

void ProductItem::set_bounds(const Bounds& b) {
  mBounds = b;
  boundsAssinged = true;
}

void ProductItem::OverrideBounds(const Bounds& b) {
  // Read through bounds(), not mBounds, so a box that was never resolved is worked out before it
  // is saved and replaced.
  _originalBounds = bounds();
  set_bounds(b);
}

void ProductItem::ResetBounds() {
  if (boundsAssinged) mBounds = _originalBounds;
}

void ProductItem::OnDestroy() { Destroyed.Invoke(this); }

}  // namespace ih
