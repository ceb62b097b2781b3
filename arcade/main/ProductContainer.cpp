#include "arcade/main/ProductContainer.h"

#include "arcade/base/ProductContainerSequencerBase.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tween.h"

namespace ih {

IH_COMPONENT(ProductContainer, ProductContainerBase) {}

void ProductContainer::DestroyAllProducts() {
  for (const Ref<ProductItem>& p : products) {
    if (!p) continue;
    GameObject* go = &p->gameObject();
    Tweens::Kill(&p->transform());
    Tweens::Scale(p->transform(), 0.f, 0.3f).OnComplete([go] { Destroy(go); });
  }
  products.clear();
  // Saved and labelled like any other change, so a cleared stack stays cleared after a restart.
  Save();
  if (ProductContainerSequencerBase* s = sequencer()) s->Reorder();
  RefreshLabel();
}

}  // namespace ih
