#pragma once
// One kind of product (an apple, a loaf). The record's file name is the product's identity in saved
// containers, so definitions sit at the root of the assets folder where a saved name finds them.
#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/math/Bounds.h"
#include "engine/ui/Sprite.h"

namespace ih {

class ProductItem;

class ProductDefinitionBase : public AssetRecord {
 public:
  Ref<GameObject> productItemTemplate;  // one unit, as it is drawn
  std::string title;
  Ref<Sprite> icon;  // shown on capacity and progress labels
  // A fixed footprint for stacking instead of the one measured from the template's meshes.
  bool useCustomBounds = false;
  Bounds customBounds;

  // A copy of the template under `parent` (its own local placement) with a ProductItem of this
  // definition added. The designer overrides are not run on items. Null, with an error, without a
  // template.
  virtual ProductItem* Generate(Transform* parent);
};

}  // namespace ih
