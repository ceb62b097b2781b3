/*
 * Lays a container's items out in a straight row. Every Reorder replaces the tweens of all items,
 * so those behind a removed one close the gap.
 */
#include "arcade/main/SimpleProductContainerSequencer.h"

#include "arcade/base/ProductContainerBase.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tween.h"

namespace ih {

IH_COMPONENT(SimpleProductContainerSequencer, ProductContainerSequencerBase) {
  t.Field("capactiy", &SimpleProductContainerSequencer::capactiy);
  t.Field("offset", &SimpleProductContainerSequencer::offset);
  t.Field("arrangeOffset", &SimpleProductContainerSequencer::arrangeOffset);
  t.Field("tweenDuration", &SimpleProductContainerSequencer::tweenDuration);
}

void SimpleProductContainerSequencer::Reorder() {
  if (ProductContainerBase* c = container()) {
    float i = 0;
    for (const Ref<ProductItem>& item : c->products) {
      if (!item) continue;
      Transform& t = item->transform();
      Tweens::Kill(&t);
      Tweens::Scale(t, 1.f, tweenDuration);
      // With offset x = 1 and arrangeOffset x = 2 the items go to x = 1, 3 and 5. Null entries are
      // skipped before the count and leave no gap.
      Tweens::LocalMove(t, offset + arrangeOffset * i, tweenDuration);
      ++i;
    }
  }
  NotifyStacker();
}

}  // namespace ih
