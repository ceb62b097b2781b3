/*
 * Counts experience and, when the bar is full, deals upgrade cards and pauses the game. GainXP
 * raises the level and calls Show, which shuffles the offers from Upgradables and hands one to
 * each card through Init. The cards reach this object through Lazy::temporaryUpgrades, set in
 * Awake, to hide the panel once one is taken. The offer list is built once and reused, so later
 * changes to the loadout do not alter it.
 */
#include "vehicle/TemporaryUpgrades.h"

#include <string>

#include "arcade/base/ListExtensions.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/GameSounds.h"
#include "game/Lazy.h"
#include "game/VehicleItemDefinition.h"
#include "vehicle/TemporaryUpgradeItem.h"
#include "vehicle/Vehicle.h"

namespace ih {

IH_COMPONENT(TemporaryUpgrades, Behaviour) {
  t.Field("upgradesCanvas", &TemporaryUpgrades::upgradesCanvas);
  t.Field("temporaryUpgradeItems", &TemporaryUpgrades::temporaryUpgradeItems);
  t.Field("upgradeLevelText", &TemporaryUpgrades::upgradeLevelText);
  t.Field("upgradeLevel", &TemporaryUpgrades::upgradeLevel);
  t.Field("requiredXPMultiplier", &TemporaryUpgrades::requiredXPMultiplier);
  t.Field("xp", &TemporaryUpgrades::xp);
  t.Field("upgradeProgressImage", &TemporaryUpgrades::upgradeProgressImage);
  t.Method("GainXP", &TemporaryUpgrades::GainXP);
  t.Method("Show", &TemporaryUpgrades::Show);
  t.Method("Hide", &TemporaryUpgrades::Hide);
}

const VehicleItemPropertyDefinition* UpgradableItem::property() const {
  // Covers a unit offer, a destroyed definition and the default index of -1; the check below
  // covers an index past the end of the list.
  if (consumable || !definition || propertyIndex < 0) return nullptr;
  const auto& properties = definition->propertyDefinitions;
  return static_cast<size_t>(propertyIndex) < properties.size() ? &properties[static_cast<size_t>(propertyIndex)]
                                                                : nullptr;
}

void TemporaryUpgrades::Awake() { Lazy::temporaryUpgrades = this; }

void TemporaryUpgrades::Start() {
  if (upgradeLevelText) upgradeLevelText->set_text(std::to_string(upgradeLevel));
  // The panel may be active in the scene, so it is closed before the first offer.
  Hide();
}

void TemporaryUpgrades::GainXP(int _amount) {
  xp += _amount;
  // At level 1 with a multiplier of 10 the bar needs 10: gaining 5 on top of 8 resets xp to 0 and
  // makes level 2, which needs 20. One call raises at most one level, however large the amount.
  if (xp >= RequiredXP()) {
    xp = 0;
    ++upgradeLevel;
    if (upgradeLevelText) upgradeLevelText->set_text(std::to_string(upgradeLevel));
    Log::Info(Str("level-up: upgrade level ", upgradeLevel, ", next at ", RequiredXP(), " experience"));
    Show();
  }
  if (upgradeProgressImage) {
    // Asked again because the level may just have changed: 5 experience at level 2 fills 5 / 20, a
    // quarter of the bar.
    int required = RequiredXP();
    upgradeProgressImage->fillAmount = required > 0 ? static_cast<float>(xp) / static_cast<float>(required) : 0.f;
  }
}

std::vector<UpgradableItem>& TemporaryUpgrades::Upgradables() {
  if (upgradablesBuilt_) return mUgradables;
  Vehicle* vehicle = Lazy::playerVehicle.get();
  // Without the vehicle there is nothing to list yet; try again at the next offer.
  if (!vehicle) return mUgradables;
  // Set only once a vehicle exists; from then on even an empty list counts as built.
  upgradablesBuilt_ = true;
  mUgradables.clear();
  auto addProperties = [this](VehicleItemDefinitionBase* definition, bool isBody) {
    const auto& properties = definition->propertyDefinitions;
    for (size_t i = 0; i < properties.size(); ++i)
      if (properties[i].upgradable) {
        UpgradableItem u;
        u.isVehicleBody = isBody;
        u.definition = definition;
        // The offer keeps an index and not a pointer, and property() looks it up and checks it on
        // each use.
        u.propertyIndex = static_cast<int>(i);
        mUgradables.push_back(u);
      }
  };
  if (vehicle->definition) addProperties(vehicle->definition.get(), true);
  for (const VehicleSlotData& slot : vehicle->vehicleData.slots) {
    VehicleItemDefinitionBase* item = slot.Item();
    // A slot whose item could not be resolved offers nothing.
    if (!item) continue;
    if (item->consumable) {
      UpgradableItem u;
      u.definition = item;
      u.consumable = true;
      mUgradables.push_back(u);
    }
    // A consumable can also have upgradable properties, so one item may give several offers.
    addProperties(item, false);
  }
  return mUgradables;
}

void TemporaryUpgrades::Show() {
  if (!upgradesCanvas) {
    Log::Error(Str("TemporaryUpgrades on '", gameObject().name(), "': upgradesCanvas is not set, so no offer is shown"));
    return;
  }
  std::vector<UpgradableItem>& offers = Upgradables();
  // Shuffles the stored list itself, so the order changes with each offer while the entries stay
  // the same. Dealing from the front then never gives one entry to two cards.
  ListExtensions::Shuffle(offers);
  int dealt = 0;
  std::string shown;
  for (size_t i = 0; i < temporaryUpgradeItems.size(); ++i) {
    TemporaryUpgradeItem* card = temporaryUpgradeItems[i].get();
    if (!card) continue;
    // A vehicle with fewer offers than cards leaves the rest of the cards out rather than showing stale ones.
    bool has = i < offers.size();
    card->gameObject().SetActive(has);
    if (!has) continue;
    card->Init(offers[i]);
    ++dealt;
    std::string info = card->infoText ? card->infoText->text() : std::string();
    for (char& c : info)
      if (c == '\n') c = ' ';
    shown += Str(shown.empty() ? "" : " | ", info, " ", card->detailText ? card->detailText->text() : "");
  }
  if (dealt == 0) {
    // Pausing with no card to take would leave the player stuck behind the panel.
    Log::Warning(Str("TemporaryUpgrades on '", gameObject().name(), "': nothing to offer at upgrade level ",
                     upgradeLevel));
    return;
  }
  Log::Info(Str("upgrade offer: ", shown));
  // Hide does not undo this. The pause also makes EngineNote play the player's engine more
  // quietly.
  Time::set_timeScale(0.f);
  upgradesCanvas->SetActive(true);
  GameSounds::PlayUi(GameSound::LevelUpOffer);
}

void TemporaryUpgrades::Hide() {
  if (upgradesCanvas) upgradesCanvas->SetActive(false);
}

}  // namespace ih
