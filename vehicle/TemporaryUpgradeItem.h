#pragma once
// One card of the level-up offer: shows what it gives and applies it when tapped.
#include "engine/core/Component.h"
#include "vehicle/TemporaryUpgrades.h"

namespace ih {

class Image;
class Text;

class TemporaryUpgradeItem : public Behaviour {
 public:
  static constexpr float kMinPercent = 5.f;
  static constexpr float kMaxPercent = 15.f;

  Ref<Image> iconImage;
  Ref<Text> infoText;
  Ref<Text> detailText;
  float percent = 0.f;  // the drawn raise; the card shows it rounded, the raise keeps its fraction
  UpgradableItem upgradableItem;

  // A consumable shows "+1"; a property draws its raise and shows "+%" with it.
  void Init(const UpgradableItem& _upgradableItem);
  // Bound to the card's button: gives the unit or calls the "Temp" operation, then closes the panel.
  void OnClick();

 private:
  void GiveUnit();
  void RaiseBodyProperty();
  void RaiseItemProperty();
};

}  // namespace ih
