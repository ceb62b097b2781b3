/*
 * Builds the popup from a template, fills it with one row per upgrade and slides its panel in and
 * out. Show makes a copy only while none is open and records it in the static instance, which hide
 * clears before the slide out begins. A row that buys something calls Refresh on the popup, so one
 * purchase redraws the whole list.
 */
#include "arcade/main/UpgradesPopup.h"

#include "arcade/base/BehaviourExtensions.h"
#include "arcade/main/UpgradesPopupItem.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/device/Haptics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiTweens.h"

namespace ih {

IH_COMPONENT(UpgradesPopup, Behaviour) {
  t.Field("insideRect", &UpgradesPopup::insideRect);
  t.Field("contents", &UpgradesPopup::contents);
  t.Field("upgradesPopupItemTemplate", &UpgradesPopup::upgradesPopupItemTemplate);
}

UpgradesPopup* UpgradesPopup::create(const std::string& resourcePath) {
  auto* model = Resources::Load<GameObject>(resourcePath);
  UpgradesPopup* popup = model ? model->GetComponentInChildren<UpgradesPopup>(true) : nullptr;
  // A path that loads nothing and a template without the component both end here, before anything
  // is instantiated.
  if (!popup) {
    Log::Error(Str("Upgrades popup '", resourcePath, "' is not a template with an UpgradesPopup"));
    return nullptr;
  }
  GameObject* copy = OrvoSceneObject::OrvoInstantiate(*model, nullptr);
  copy->transform().SetAsLastSibling();
  copy->set_name(resourcePath);
  return copy->GetComponentInChildren<UpgradesPopup>(true);
}

UpgradesPopup* UpgradesPopup::Show(Upgrader* _upgrader, const std::string& resource) {
  if (instance) return instance.get();
  UpgradesPopup* popup = create(resource);
  if (!popup) return nullptr;
  popup->ShowClass(_upgrader);
  instance = popup;
  return popup;
}

void UpgradesPopup::hide() {
  UpgradesPopup* popup = instance.get();
  if (!popup) return;
  // Cleared before the slide starts, so a pad entered during those 0.3 seconds opens a new popup
  // while the old one is still leaving.
  instance = nullptr;
  popup->hideClass();
}

void UpgradesPopup::ShowClass(Upgrader* _upgrader) {
  upgrader = _upgrader;
  Haptics::LightTap();
  if (upgradesPopupItemTemplate && contents && _upgrader) {
    for (UpgradeItem& upgrade : _upgrader->upgrades) {
      UpgradesPopupItem* row = BehaviourExtensions::OrvoInstantiate(this, upgradesPopupItemTemplate, contents.get());
      if (!row) continue;
      row->gameObject().SetActive(true);  // the row template may be a hidden child of the popup
      // The row keeps a pointer into the upgrader's vector, so that vector must not grow or shrink
      // while the popup is shown.
      row->init(this, &upgrade);
      items.push_back(row);
    }
  }
  if (insideRect) {
    Tweens::Kill(insideRect.get());
    Vector2 at = insideRect->anchoredPosition();
    // Only y changes: the panel jumps to -2000 and rises to 0, keeping its own x.
    insideRect->set_anchoredPosition({at.x, kHiddenY});
    Tweens::AnchoredMove(insideRect.get(), {at.x, 0.f}, kSlideSeconds).SetEase(Ease::OutBack).SetUpdate(true);
  }
}

void UpgradesPopup::Refresh() {
  for (const Ref<UpgradesPopupItem>& row : items)
    if (row) row->Refresh();
}

void UpgradesPopup::hideClass() {
  // The copy was made without a parent, so the root is the whole popup, which may begin above this
  // component.
  GameObject* root = &transform().root()->gameObject();
  if (!insideRect) {
    Destroy(root);
    return;
  }
  Tweens::Kill(insideRect.get());
  Vector2 at = insideRect->anchoredPosition();
  Tweens::AnchoredMove(insideRect.get(), {at.x, kHiddenY}, kSlideSeconds)
      .SetEase(Ease::InBack)
      .SetUpdate(true)
      .OnComplete([root] { Destroy(root); });
}

}  // namespace ih
