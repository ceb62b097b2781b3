#pragma once
// One icon in the slot popup's row. A tap puts its item on the popup's card.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Sprite.h"

namespace ih {

class Image;
class Text;
class VehicleItemDefinitionBase;
class VehicleItemSelectorCanvas;

class VehicleItemSelectorItem : public Behaviour {
 public:
  static constexpr float kUnavailableAlpha = 0.5f;

  Ref<Image> icon;
  Ref<Text> titleText;  // optional: the item's title under its tile
  // Optional: the tile behind the icon with its two sprites ([0] not on the card, [1] on the card), the
  // mark of the item in the slot, and the mark of one that cannot go in (with the tile faded).
  Ref<Image> bgr;
  std::vector<Ref<Sprite>> selectionSprites;
  Ref<GameObject> equippedMark;
  Ref<GameObject> lockMark;

  Ref<VehicleItemSelectorCanvas> owner;
  Ref<VehicleItemDefinitionBase> defRef;

  void Init(VehicleItemSelectorCanvas* _owner, VehicleItemDefinitionBase* _defRef);
  void SetState(bool _selected, bool _equipped, bool _available);
  bool selected() const { return selected_; }
  bool equipped() const { return equipped_; }
  bool available() const { return available_; }
  void OnClick();

 private:
  bool selected_ = false;
  bool equipped_ = false;
  bool available_ = true;
};

}  // namespace ih
