/*
 * Piles a container's products into one vertical stack. Reorder walks them from the bottom up,
 * sends those not yet landed to their height, and then notifies the stacker. An item counts as
 * stacked only once its move has ended.
 */
#include "arcade/main/CarryProductSequencer.h"

#include "arcade/base/ProductContainerBase.h"
#include "arcade/base/SequencerHelper.h"
#include "engine/math/Random.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(CarryProductSequencer, ProductContainerSequencerBase) {
  t.Field("capactiy", &CarryProductSequencer::capactiy);
  t.Field("tweenDuration", &CarryProductSequencer::tweenDuration);
  t.Field("offset", &CarryProductSequencer::offset);
}

void CarryProductSequencer::Reorder() {
  ProductContainerBase* c = container();
  if (!c) return;
  SequencerHelper& helper = SequencerHelper::Instance();
  const StackingConfig& s = helper.Stacking();
  float h = 0;
  for (const Ref<ProductItem>& ref : c->products) {
    ProductItem* item = ref.get();
    if (!item) continue;
    // Landed items stay put, while one still in flight is sent again with a new target and
    // rotation.
    if (!item->isStacked) {
      Quaternion rotation = Quaternion::identity();
      if (s.ScrambleCharacterStacks) {
        const Vector3 m = s.MaxScrambleAngle;
        const float x = Random::Range(-m.x, m.x);
        float y = Random::Range(-m.y, m.y);
        const float z = Random::Range(-m.z, m.z);
        if (Random::value() < 0.5f) y += 180.f;  // half the items face the other way
        rotation = Quaternion::AngleAxis(y, Vector3::up()) * Quaternion::AngleAxis(x, Vector3::right()) *
                   Quaternion::AngleAxis(z, Vector3::forward());
      }
      // Held as a Ref so the callback can tell whether the item still exists on landing.
      Ref<ProductItem> landed = item;
      helper.MoveObjectTo(this, item, {offset.x, h + offset.y, offset.z}, rotation, s.ScrambleCharacterStacks, true,
                          [landed] {
                            if (landed) landed->isStacked = true;
                          },
                          true);
    }
    const Bounds b = item->bounds();
    // Landed items count too: above heights of 0.2 and 0.3, the third item sits at 0.5 plus
    // `offset.y`.
    h += b.max().y - b.min().y;
  }
  NotifyStacker();
}

}  // namespace ih
