#pragma once
// One row of the upgrades popup: the upgrade's title and icon, what the next level gives, and its buy
// buttons, whose state objects switch between buyable, free and fully upgraded.
#include <vector>

#include "arcade/main/UpgradeItem.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ih {

class UpgradesPopup;

struct ObjectStateDefinition {
  ObjectStates state = ObjectStates::NORMAL;
  Ref<GameObject> relatedObject;  // shown in that state only
};

class UpgradesPopupItem : public Behaviour {
 public:
  Ref<UpgradesPopup> owner;
  Ref<Text> titleText, infoTitleText, orangeText, greenText;
  std::vector<ObjectStateDefinition> objectStateDefinitions;
  Ref<Image> iconImage;
  Ref<Button> rewardedBuyButton;
  Ref<Button> buyButton;
  UpgradeItem* upgradeItem = nullptr;  // in the popup's upgrader, which outlives the row while it is shown

  virtual void init(UpgradesPopup* _owner, UpgradeItem* _upgradeItem);
  virtual void Refresh();
  virtual void changeButtonStates(ObjectStates state);
  virtual void onGreenRewardedButtonClick();
  virtual void onOrangeButtonClick();
  virtual void onFreeButtonClick();

 private:
  // The upgrade, while its upgrader still exists.
  UpgradeItem* item() const;
  void Buy(int price, const char* how);
};

}  // namespace ih
