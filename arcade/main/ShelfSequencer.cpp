/*
 * Spreads a container's items over fixed slots. Reorder collects the childless slots, gives each
 * item still parented to the container the closest one, and tweens it into place. Parenting is the
 * only record of occupancy, so a slot becomes free again once its item has left it.
 */
#include "arcade/main/ShelfSequencer.h"

#include <algorithm>

#include "arcade/base/ProductContainerBase.h"
#include "arcade/base/TransformExtensions.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tween.h"

namespace ih {

IH_COMPONENT(ShelfSequencer, ProductContainerSequencerBase) {
  t.Field("nodes", &ShelfSequencer::nodes);
  t.Field("jumpHeight", &ShelfSequencer::jumpHeight);
  t.Field("tweenDuration", &ShelfSequencer::tweenDuration);
}

void ShelfSequencer::Reorder() {
  if (ProductContainerBase* c = container()) {
    free_.clear();
    for (const Ref<Transform>& n : nodes)
      if (n && n->childCount() == 0) free_.push_back(n.get());
    for (const Ref<ProductItem>& item : c->products) {
      if (!item) continue;
      Transform& t = item->transform();
      if (t.parent() != &c->transform()) continue;  // already on its slot
      Transform* slot = TransformExtensions::GetClosestObject(free_, t.position());
      if (!slot) break;  // more items than slots: the rest wait on the shelf's own node
      // A slot taken in this pass leaves the list at once, so the next item cannot choose it too.
      free_.erase(std::find(free_.begin(), free_.end(), slot));
      // Parenting comes before the tweens because their targets are local to the slot, where zero
      // is the slot's own origin.
      t.SetParent(slot, true);
      Tweens::Kill(&t);
      Tweens::Scale(t, 1.f, tweenDuration);
      Tweens::LocalRotate(t, Quaternion::identity(), tweenDuration * 0.5f);
      if (jumpHeight > 0)
        Tweens::LocalJump(t, Vector3::zero(), jumpHeight, 1, tweenDuration).SetEase(Ease::InOutQuad);
      else
        Tweens::LocalMove(t, Vector3::zero(), tweenDuration);
    }
  }
  // The stacker is notified even when there is no container or no item moved.
  NotifyStacker();
}

}  // namespace ih
