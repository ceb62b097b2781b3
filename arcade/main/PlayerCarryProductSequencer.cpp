/*
 * Adds haptics and leaning to the carried stack. Reorder lets the base class arrange the items
 * before the tap, while FixedUpdate repositions the stacked ones from the player's current speed.
 */
#include "arcade/main/PlayerCarryProductSequencer.h"

#include "arcade/base/ProductContainerBase.h"
#include "arcade/base/SequencerHelper.h"
#include "arcade/main/Player.h"
#include "engine/core/GameObject.h"
#include "engine/device/Haptics.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(PlayerCarryProductSequencer, CarryProductSequencer) {
  t.Field("isLeaning", &PlayerCarryProductSequencer::isLeaning);
}

void PlayerCarryProductSequencer::Reorder() {
  CarryProductSequencer::Reorder();
  Haptics::LightTap();
}

void PlayerCarryProductSequencer::FixedUpdate() {
  if (!isLeaning) return;
  if (!player_) player_ = GetComponentInParent<Player>();
  Player* player = player_.get();
  ProductContainerBase* c = container();
  // At speed 0 nothing is written, so the items keep the positions they last had.
  if (!player || !c || player->currentSpeed == 0) return;
  const StackingConfig& s = SequencerHelper::Instance().Stacking();
  const float n = static_cast<float>(c->productCount());
  float h = 0;
  for (size_t i = 0; i < c->products.size(); ++i) {
    ProductItem* item = c->products[i].get();
    if (!item || !item->isStacked) continue;
    // The lean grows with the index: of 4 items at speed 4, item 0 feeds 0 to the curve and item 2
    // feeds 2/4 × 4 = 2 times MaxLean.
    const float lean = s.StackLeanCurve.Evaluate(static_cast<float>(i) / n * player->currentSpeed * s.MaxLean);
    item->transform().set_localPosition(offset + Vector3{0, h, 0} + Vector3{0, 0, -1} * lean);
    const Bounds b = item->bounds();
    // Each item rests on the measured heights of those below it; skipped items add nothing.
    h += b.max().y - b.min().y;
  }
}

}  // namespace ih
