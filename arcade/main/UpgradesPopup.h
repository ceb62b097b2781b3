#pragma once
// The list of a shop's upgrades, one row each, sliding up from below the screen. One is open at a time:
// stepping on an upgrade pad opens it, stepping off slides it away.
#include <string>
#include <vector>

#include "arcade/main/Upgrader.h"
#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace ih {

class UpgradesPopupItem;

class UpgradesPopup : public Behaviour {
 public:
  static inline Ref<UpgradesPopup> instance;  // the open popup

  Ref<Upgrader> upgrader;
  Ref<RectTransform> insideRect;  // the panel that slides
  Ref<Transform> contents;        // the rows' parent
  Ref<UpgradesPopupItem> upgradesPopupItemTemplate;
  std::vector<Ref<UpgradesPopupItem>> items;

  virtual void ShowClass(Upgrader* _upgrader);
  virtual void Refresh();
  virtual void hideClass();

  // A live copy of the popup template at `resourcePath`, drawn above everything; null (logged) when the
  // path holds no popup.
  static UpgradesPopup* create(const std::string& resourcePath);
  // Opens the popup for `_upgrader` unless one is open already; the open one either way.
  static UpgradesPopup* Show(Upgrader* _upgrader, const std::string& resource);
  static void hide();

  static constexpr float kHiddenY = -2000.f;
  static constexpr float kSlideSeconds = 0.3f;
};

}  // namespace ih
