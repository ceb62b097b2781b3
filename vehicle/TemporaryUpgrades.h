#pragma once
// The level's experience bar and its offers. Experience pick-ups fill the bar; each full bar raises the
// upgrade level, pauses the game and offers cards drawn from what the player's vehicle carries: a raise
// of one property of the body or of an item for the rest of the level, or one more unit of a consumable
// skill (that unit is saved). The stick's next touch resumes the game.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"

namespace ih {

class Image;
class TemporaryUpgradeItem;
class Text;
class VehicleItemDefinitionBase;
struct VehicleItemPropertyDefinition;

// One thing an offer card can give.
struct UpgradableItem {
  bool isVehicleBody = false;  // the property belongs to the body
  Ref<VehicleItemDefinitionBase> definition;  // the body or the item
  int propertyIndex = -1;  // into the definition's properties; -1 for a consumable unit
  bool consumable = false;  // one more unit of the item

  // The offered property; null for a consumable, or once the definition is gone.
  const VehicleItemPropertyDefinition* property() const;
};

class TemporaryUpgrades : public Behaviour {
 public:
  Ref<GameObject> upgradesCanvas;  // the offer panel
  std::vector<Ref<TemporaryUpgradeItem>> temporaryUpgradeItems;  // the cards, in order
  Ref<Text> upgradeLevelText;
  int upgradeLevel = 1;
  int requiredXPMultiplier = 10;  // experience per level step
  int xp = 0;  // towards the next level
  Ref<Image> upgradeProgressImage;

  // Experience for the next level: upgradeLevel x requiredXPMultiplier.
  int RequiredXP() const { return upgradeLevel * requiredXPMultiplier; }
  // A full bar starts the next level from 0 (the excess is dropped) and opens the offer.
  void GainXP(int _amount);
  // Deals the cards from a fresh shuffle of the offers, pauses the game and shows the panel. Cards with
  // no offer left to deal are hidden; with nothing at all to offer the game is not paused.
  void Show();
  // Hides the panel only; the game stays paused until the stick is touched.
  void Hide();
  // Every offer the player's vehicle allows: the body's upgradable properties, then for each resolved
  // loadout entry its consumable unit and its upgradable properties. Built once, on first use.
  std::vector<UpgradableItem>& Upgradables();

  void Awake() override;
  void Start() override;

 private:
  std::vector<UpgradableItem> mUgradables;
  bool upgradablesBuilt_ = false;
};

}  // namespace ih
