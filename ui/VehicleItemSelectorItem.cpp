/*
 * Binds a tile to one item and the popup it belongs to, then shows whatever state the popup passes
 * in. A tap sends the item's definition back to that popup and changes nothing on the tile itself.
 */
#include "ui/VehicleItemSelectorItem.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/VehicleItemDefinition.h"
#include "ui/VehicleItemSelectorCanvas.h"

namespace ih {

IH_COMPONENT(VehicleItemSelectorItem, Behaviour) {
  t.Field("icon", &VehicleItemSelectorItem::icon);
  t.Field("titleText", &VehicleItemSelectorItem::titleText);
  t.Field("bgr", &VehicleItemSelectorItem::bgr);
  t.Field("selectionSprites", &VehicleItemSelectorItem::selectionSprites);
  t.Field("equippedMark", &VehicleItemSelectorItem::equippedMark);
  t.Field("lockMark", &VehicleItemSelectorItem::lockMark);
  t.Method("OnClick", &VehicleItemSelectorItem::OnClick);
}

// Without a definition the icon and title are cleared, and taps are ignored because OnClick needs
// both references set here.
void VehicleItemSelectorItem::Init(VehicleItemSelectorCanvas* _owner, VehicleItemDefinitionBase* _defRef) {
  owner = _owner;
  defRef = _defRef;
  if (icon) icon->sprite = _defRef ? _defRef->icon : Ref<Sprite>();
  if (titleText) titleText->set_text(_defRef ? _defRef->title : std::string());
}

void VehicleItemSelectorItem::SetState(bool _selected, bool _equipped, bool _available) {
  selected_ = _selected;
  equipped_ = _equipped;
  available_ = _available;
  const size_t i = _selected ? 1 : 0;
  // With a list too short for the state, or an unset entry, the tile keeps the sprite it already
  // has.
  if (bgr && i < selectionSprites.size() && selectionSprites[i]) bgr->sprite = selectionSprites[i];
  if (equippedMark) equippedMark->SetActive(_equipped);
  if (lockMark) lockMark->SetActive(!_available);
  // Faded, but still tappable: its card says why it cannot go in.
  if (auto* group = GetComponent<CanvasGroup>()) group->alpha = _available ? 1.f : kUnavailableAlpha;
}

void VehicleItemSelectorItem::OnClick() {
  if (owner && defRef) owner->SetSelectorInfo(defRef.get());
}

}  // namespace ih
