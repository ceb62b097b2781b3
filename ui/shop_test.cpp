// The customisation screen and its counter, driven by touches: the stands and their cameras, the lists,
// buying, equipping, upgrading and what each writes to the store. The catalogue is ui/testdata: three
// bodies (Rover free; Hauler for 500; Tank for 900, from level 4), guns for the Top slot (Gun free with
// five levels, Cannon for 300, Laser from level 5), two consumable skills listed in both skill slots, and
// an empty Rear slot.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/math/Mathf.h"
#include "engine/camerarig/CameraBrain.h"
#include "engine/camerarig/VirtualCamera.h"
#include "engine/prefs/Prefs.h"
#include "engine/testing/AllocCounter.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/CurrentGame.h"
#include "game/GameLibrary.h"
#include "game/VehicleItemDefinition.h"
#include "ui/CategoryItem.h"
#include "ui/CustomizeVehicle.h"
#include "ui/ItemDetailPanel.h"
#include "ui/ItemSelectorItem.h"
#include "ui/MainMenu.h"
#include "ui/MiniPropertyItem.h"
#include "ui/VehicleItemProperty.h"
#include "ui/VehicleSlotItem.h"
#include "ui/VehicleStand.h"
#include "ui/testing/ShopScreenTest.h"
#include "vehicle/Vehicle.h"

namespace ih {
namespace {

class ShopTest : public ShopScreenTest {
 protected:
  // Which of the counter's buttons show, as letters: B(uy), E(quip), U(nequip), G (upGrade); a lower
  // case letter is a button that shows but cannot be pressed.
  std::string Buttons() {
    std::string out;
    auto add = [&](const Ref<Button>& b, char c) {
      if (b->gameObject().activeSelf()) out += b->interactable() ? c : static_cast<char>(c + 32);
    };
    add(panel->buyButton, 'B');
    add(panel->equipButton, 'E');
    add(panel->unequipButton, 'U');
    add(panel->upgradeButton, 'G');
    return out;
  }
  std::string Shown() const { return panel->defRef ? panel->defRef->title : std::string("-"); }
  float PanelX() const { return static_cast<RectTransform&>(panel->transform()).anchoredPosition().x; }
  float ListY() const { return shop->itemSelector->anchoredPosition().y; }
  static std::string Text(const Ref<ih::Text>& t) { return t ? t->text() : std::string(); }
  static float Alpha(Component* c) { return c->GetComponent<CanvasGroup>()->alpha; }
};

// ---- first frame -------------------------------------------------------------------------------------

TEST_F(ShopTest, EveryBodyStandsOnItsOwnStandAndTheCarsListComesUpOnTheSelectedOne) {
  Open();
  ASSERT_EQ(shop->vehicles.size(), 3u);
  const char* names[] = {"Rover", "Hauler", "Tank"};
  for (size_t k = 0; k < 3; ++k) {
    Vehicle* v = shop->vehicles[k].get();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->gameObject().name(), names[k]) << "the loadout key is made from it";
    VehicleStand* stand = v->transform().parent()->gameObject().GetComponent<VehicleStand>();
    ASSERT_NE(stand, nullptr);
    EXPECT_EQ(stand->transform().position(), (Vector3{15.f * static_cast<float>(k), 0.f, 0.f}));
    EXPECT_EQ(stand->IsCameraActive(), k == 0);
  }
  EXPECT_EQ(brain->ActiveVirtualCamera(), shop->selectedVehicleStand()->vCam.get());
  EXPECT_EQ(shop->currentCategoryType, CustomVehicleCategoryType::Cars) << "the first tab's click took effect";
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Rover", "Hauler", "Tank"}));
  EXPECT_EQ(ListY(), CustomizeVehicle::kListShownY);
  EXPECT_EQ(Shown(), "Rover");
  EXPECT_EQ(PanelX(), -40.f);
  EXPECT_TRUE(panel->isVisible);
  // A free body is owned; 100 gold does not pay its first upgrade (1.5 x 200).
  EXPECT_EQ(Buttons(), "g");
  EXPECT_EQ(Text(panel->upgradePriceText), "300");
  EXPECT_EQ(Text(Entry("Rover")->statusText), "SELECTED");
  EXPECT_EQ(Text(Entry("Hauler")->statusText), "500");
  EXPECT_EQ(Text(Entry("Tank")->statusText), "LEVEL 4");
  EXPECT_EQ(Saved("Rover"), R"({"slots":[{"slotType":6,"itemName":"Gun"}]})") << "the defaults, saved";
  for (const LogEntry& e : log_->entries()) EXPECT_NE(e.level, LogLevel::Error) << e.message;
}


// ---- bodies ------------------------------------------------------------------------------------------

TEST_F(ShopTest, AnUnboughtBodyIsStoredAtOnceButItsTabsStayShutUntilItIsPaidFor) {
  Open();
  Tap(Entry("Hauler"));
  EXPECT_EQ(CurrentGame::selectedVehicleIndex(), 1) << "stored at once, owned or not";
  EXPECT_EQ(Shown(), "Hauler");
  EXPECT_EQ(Buttons(), "b") << "500 is more than the 100 a fresh install has";
  EXPECT_EQ(Text(panel->buyText), "Buy");
  EXPECT_EQ(Text(panel->buyPriceText), "500");
  for (const Ref<CategoryItem>& tab : shop->categoryItems) {
    EXPECT_FLOAT_EQ(Alpha(tab.get()), 0.5f);
    EXPECT_FALSE(tab->GetComponent<CanvasGroup>()->interactable);
  }
  // The rig blends over to the new stand.
  ASSERT_NE(shop->selectedVehicle.get(), nullptr);
  EXPECT_EQ(shop->selectedVehicle->gameObject().name(), "Hauler");
  EXPECT_EQ(brain->ActiveVirtualCamera(), shop->selectedVehicleStand()->vCam.get());
  EXPECT_TRUE(brain->IsBlending());
  EXPECT_FALSE(shop->vehicles[0]->transform().parent()->gameObject().GetComponent<VehicleStand>()->IsCameraActive());

  TapTab(CustomVehicleCategoryType::Equipment);
  EXPECT_EQ(shop->currentCategoryType, CustomVehicleCategoryType::Cars) << "an unowned body cannot be equipped";
  Tap(panel->buyButton.get());
  EXPECT_EQ(CurrentGame::money(), 100) << "a purchase that cannot be paid for changes nothing";
  EXPECT_FALSE(Prefs::HasKey("Hauler Hauler_Owned"));

  // More money (the top bar's add button refreshes the screen), then the purchase.
  CurrentGame::set_money(600);
  shop->Refresh();
  Settle();
  EXPECT_EQ(Buttons(), "B");
  // Spent elsewhere while the button still shows pressable: the press buys nothing.
  CurrentGame::set_money(499);
  Tap(panel->buyButton.get());
  EXPECT_EQ(CurrentGame::money(), 499);
  EXPECT_FALSE(Prefs::HasKey("Hauler Hauler_Owned"));
  EXPECT_EQ(Buttons(), "b");
  CurrentGame::set_money(600);
  shop->Refresh();
  Settle();
  Tap(panel->buyButton.get());
  EXPECT_EQ(CurrentGame::money(), 100);
  EXPECT_EQ(Prefs::GetInt("Hauler Hauler_Owned", 0), 1) << "a body's own flag, under its own name";
  EXPECT_EQ(Buttons(), "g") << "a body is never equipped; its first upgrade costs 0.5 x 500";
  EXPECT_EQ(Text(Entry("Hauler")->statusText), "SELECTED");
  EXPECT_EQ(Text(Entry("Rover")->statusText), "OWNED");
  for (const Ref<CategoryItem>& tab : shop->categoryItems) {
    EXPECT_FLOAT_EQ(Alpha(tab.get()), 1.f);
    EXPECT_TRUE(tab->GetComponent<CanvasGroup>()->interactable);
  }
  TapTab(CustomVehicleCategoryType::Equipment);
  EXPECT_EQ(shop->currentCategoryType, CustomVehicleCategoryType::Equipment);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Gun", "Cannon"})) << "the Hauler's own Top list";
}

TEST_F(ShopTest, LeavingTheScreenOnAnUnboughtBodyGoesBackToTheLastOwnedOne) {
  Open();
  Tap(Entry("Tank"));
  EXPECT_EQ(CurrentGame::selectedVehicleIndex(), 2);
  EXPECT_TRUE(shop->lockedIcon->activeSelf()) << "the Tank waits for level 4";
  shop->KeepOwnedVehicleSelected();
  Settle();
  EXPECT_EQ(CurrentGame::selectedVehicleIndex(), 0);
  EXPECT_EQ(shop->selectedVehicle.get(), shop->vehicles[0].get());
  EXPECT_EQ(Shown(), "Rover");
  EXPECT_FALSE(shop->lockedIcon->activeSelf());
  EXPECT_TRUE(shop->categoryItems[1]->GetComponent<CanvasGroup>()->interactable);
}

// A body's own level and ownership are saved under its own name; the list reads them so for every body,
// not through whichever body is selected.
TEST_F(ShopTest, TheCarsListShowsEachBodysOwnLevelAndOwnership) {
  Prefs::SetInt("Hauler Hauler_Owned", 1);
  Prefs::SetInt("Hauler Hauler_UpgradeCount", 2);
  Open();
  ItemSelectorItem* hauler = Entry("Hauler");
  EXPECT_EQ(Text(hauler->levelText), "3");
  EXPECT_EQ(Text(hauler->statusText), "OWNED");
  // Speed 12 rising to 22 over five levels: 18 at level 3, on a scale of 40.
  auto minis = hauler->propertyContents->gameObject().GetComponentsInChildren<MiniPropertyItem>();
  ASSERT_EQ(minis.size(), 1u);
  EXPECT_FLOAT_EQ(minis[0]->progressImage->fillAmount, 0.45f);
  EXPECT_FLOAT_EQ(minis[0]->progressUpgradeImage->fillAmount, 0.55f);
}

// ---- the counter -------------------------------------------------------------------------------------

TEST_F(ShopTest, ARowShowsTheSavedLevelOfAnItemNotBuiltSinceTheStart) {
  Prefs::SetInt("Rover Cannon_Owned", 1);
  Prefs::SetInt("Rover Cannon_UpgradeCount", 2);
  Open();
  TapTab(CustomVehicleCategoryType::Equipment);
  Tap(Entry("Cannon"));
  ASSERT_EQ(panel->properties().size(), 2u);
  // Power 20 rising to 35 over three levels: 35 at the top level, on a scale of 40.
  EXPECT_FLOAT_EQ(panel->properties()[0]->progressImage->fillAmount, 0.875f);
  EXPECT_EQ(Text(panel->levelText), "3");
  EXPECT_EQ(Buttons(), "E") << "owned, not mounted, at the top level";
}

// Gun: price 100, multiplier 0.5, five levels. Each upgrade costs 50 x (level), the rows' bars grow, and
// the fifth level offers no more.
TEST_F(ShopTest, UpgradesCostMoreEachLevelAndStopAtTheTop) {
  CurrentGame::set_money(1000);
  Open();
  TapTab(CustomVehicleCategoryType::Equipment);
  EXPECT_EQ(shop->currentVehicleSlotType, VehicleSlotType::Top);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Gun", "Cannon", "Laser"}));
  EXPECT_EQ(Shown(), "Gun") << "what the slot holds";
  EXPECT_EQ(Buttons(), "G") << "free, mounted, and a slot with a default item is never emptied";
  int money = 1000;
  for (int level = 1; level <= 4; ++level) {
    EXPECT_EQ(Text(panel->levelText), std::to_string(level));
    EXPECT_EQ(Text(panel->upgradePriceText), std::to_string(50 * level));
    Tap(panel->upgradeButton.get());
    money -= 50 * level;
    EXPECT_EQ(CurrentGame::money(), money);
    EXPECT_EQ(Prefs::GetInt("Rover Gun_UpgradeCount", -1), level);
    EXPECT_EQ(Text(Entry("Gun")->levelText), std::to_string(level + 1));
  }
  EXPECT_EQ(Text(panel->levelText), "5");
  EXPECT_EQ(Buttons(), "");
  ASSERT_EQ(panel->properties().size(), 1u);
  // Power 10 at level 0 rises to 20 at the top, on a scale of 40.
  EXPECT_FLOAT_EQ(panel->properties()[0]->progressImage->fillAmount, 0.5f);
  EXPECT_FLOAT_EQ(panel->properties()[0]->progressUpgradeImage->fillAmount, 0.5f);
  EXPECT_EQ(Text(panel->properties()[0]->valueText), "20");
}

TEST_F(ShopTest, AnUpgradeThatCannotBePaidForChangesNothing) {
  CurrentGame::set_money(40);
  Open();
  TapTab(CustomVehicleCategoryType::Equipment);
  EXPECT_EQ(Buttons(), "g");
  Tap(panel->upgradeButton.get());
  EXPECT_EQ(CurrentGame::money(), 40);
  EXPECT_FALSE(Prefs::HasKey("Rover Gun_UpgradeCount"));
  EXPECT_EQ(Text(panel->levelText), "1");
}

TEST_F(ShopTest, AGunIsPreviewedBoughtMountedAndSwappedBack) {
  CurrentGame::set_money(1000);
  Open();
  TapTab(CustomVehicleCategoryType::Equipment);
  const std::string gunSaved = R"({"slots":[{"slotType":6,"itemName":"Gun"}]})";
  Tap(Entry("Cannon"));
  EXPECT_EQ(Shown(), "Cannon");
  EXPECT_EQ(Buttons(), "B");
  EXPECT_EQ(Text(panel->buyPriceText), "300");
  EXPECT_EQ(Text(Entry("Cannon")->statusText), "300");
  // On the stand, not in the store.
  EXPECT_EQ(shop->selectedVehicle->vehicleData.slots.at(0).itemName, "Cannon");
  EXPECT_EQ(Saved("Rover"), gunSaved);
  EXPECT_EQ(panel->properties().size(), 2u);

  Tap(panel->buyButton.get());
  EXPECT_EQ(CurrentGame::money(), 700);
  EXPECT_EQ(Prefs::GetInt("Rover Cannon_Owned", 0), 1);
  EXPECT_FALSE(Prefs::HasKey("Hauler Cannon_Owned")) << "bought for this body only";
  EXPECT_EQ(Saved("Rover"), R"({"slots":[{"slotType":6,"itemName":"Cannon"}]})") << "bought is mounted";
  EXPECT_EQ(Buttons(), "G");
  EXPECT_EQ(Text(Entry("Cannon")->statusText), "EQUIPPED");
  EXPECT_EQ(Text(Entry("Gun")->statusText), "OWNED");

  Tap(Entry("Gun"));
  EXPECT_EQ(Buttons(), "EG");
  Tap(panel->equipButton.get());
  EXPECT_EQ(Saved("Rover"), gunSaved);
  EXPECT_EQ(Buttons(), "G");
  EXPECT_EQ(CurrentGame::money(), 700);

  // A preview lasts until the screen is rebuilt.
  Tap(Entry("Cannon"));
  EXPECT_EQ(shop->selectedVehicle->vehicleData.slots.at(0).itemName, "Cannon");
  TapTab(CustomVehicleCategoryType::Utility);
  EXPECT_EQ(shop->selectedVehicle->vehicleData.slots.at(0).itemName, "Gun");
}

TEST_F(ShopTest, AnItemForALaterLevelSaysWhenAndOffersNothingButIsStillPreviewed) {
  CurrentGame::set_money(1000);
  CurrentGame::set_unlockedLevel(3);
  Open();
  TapTab(CustomVehicleCategoryType::Equipment);
  Tap(Entry("Laser"));
  EXPECT_EQ(Shown(), "Laser");
  EXPECT_EQ(Buttons(), "");
  ASSERT_TRUE(panel->willUnlockedAt->activeSelf());
  EXPECT_EQ(panel->willUnlockedAt->GetComponentInChildren<ih::Text>()->text(), "Will Unlocked\nAt Level 5");
  EXPECT_TRUE(shop->lockedIcon->activeSelf());
  EXPECT_EQ(Text(Entry("Laser")->statusText), "LEVEL 5");
  EXPECT_EQ(shop->selectedVehicle->vehicleData.slots.at(0).itemName, "Laser");
  EXPECT_EQ(Saved("Rover"), R"({"slots":[{"slotType":6,"itemName":"Gun"}]})");
  Tap(Entry("Gun"));
  EXPECT_FALSE(shop->lockedIcon->activeSelf());
  EXPECT_FALSE(panel->willUnlockedAt->activeSelf());
}

// Flare and Smoke are listed for both skill slots; a unit bought is mounted, more units only add up, and
// a skill mounted in one slot is greyed out in the other's list.
TEST_F(ShopTest, SkillUnitsAddUpAndASkillMountedInOneSlotIsGreyedInTheOther) {
  CurrentGame::set_money(1000);
  Open();
  TapTab(CustomVehicleCategoryType::Utility);
  EXPECT_EQ(shop->currentVehicleSlotType, VehicleSlotType::Skill1);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Flare", "Smoke"}));
  EXPECT_EQ(Shown(), "Flare") << "an empty slot shows its first item";
  EXPECT_EQ(Buttons(), "B");
  EXPECT_TRUE(Slot(VehicleSlotType::Skill1)->addIcon->activeSelf());

  Tap(panel->buyButton.get());
  EXPECT_EQ(CurrentGame::money(), 950);
  EXPECT_EQ(Prefs::GetInt("Rover Flare_OwnedCount", 0), 1);
  EXPECT_EQ(Saved("Rover"), R"({"slots":[{"slotType":6,"itemName":"Gun"},{"slotType":7,"itemName":"Flare"}]})");
  EXPECT_EQ(Buttons(), "BUG") << "buy more, unequip (no default item here), upgrade";
  EXPECT_EQ(Text(panel->buyText), "Buy More");
  VehicleSlotItem* skill1 = Slot(VehicleSlotType::Skill1);
  EXPECT_FALSE(skill1->addIcon->activeSelf());
  EXPECT_EQ(Text(skill1->countText), "1");

  Tap(panel->buyButton.get());
  EXPECT_EQ(CurrentGame::money(), 900);
  EXPECT_EQ(Prefs::GetInt("Rover Flare_OwnedCount", 0), 2);
  EXPECT_EQ(Text(Entry("Flare")->countText), "2");
  EXPECT_EQ(Text(skill1->countText), "2");
  EXPECT_EQ(Saved("Rover"), R"({"slots":[{"slotType":6,"itemName":"Gun"},{"slotType":7,"itemName":"Flare"}]})")
      << "more units leave the loadout alone";
  // At the int limit the count stays there rather than wrapping round to a debt of units.
  Prefs::SetInt("Rover Flare_OwnedCount", 2147483647);
  Tap(panel->buyButton.get());
  EXPECT_EQ(Prefs::GetInt("Rover Flare_OwnedCount", 0), 2147483647);

  Tap(Slot(VehicleSlotType::Skill2));
  EXPECT_FALSE(Entry("Flare")->IsInteractable());
  EXPECT_FLOAT_EQ(Alpha(Entry("Flare")), 0.5f);
  EXPECT_EQ(Shown(), "Smoke") << "the first item this slot may take";
  Tap(Entry("Flare"));
  EXPECT_EQ(Shown(), "Smoke");

  // Emptied from the other slot's button, the entry stays grey until the list is built again.
  Tap(&skill1->removeButton->transform());
  EXPECT_EQ(Saved("Rover"), R"({"slots":[{"slotType":6,"itemName":"Gun"}]})");
  EXPECT_FALSE(Entry("Flare")->IsInteractable());
  Tap(skill1);
  Tap(Slot(VehicleSlotType::Skill2));
  EXPECT_TRUE(Entry("Flare")->IsInteractable());
}

TEST_F(ShopTest, UnequipEmptiesTheSlotAndPutsThePanelAway) {
  CurrentGame::set_money(1000);
  Open();
  TapTab(CustomVehicleCategoryType::Utility);
  Tap(panel->buyButton.get());
  ASSERT_EQ(Buttons(), "BUG");
  Tap(panel->unequipButton.get());
  EXPECT_EQ(Saved("Rover"), R"({"slots":[{"slotType":6,"itemName":"Gun"}]})");
  EXPECT_EQ(Prefs::GetInt("Rover Flare_OwnedCount", 0), 1) << "still owned";
  EXPECT_FALSE(panel->isVisible);
  EXPECT_EQ(PanelX(), ItemDetailPanel::kHiddenX);
  EXPECT_TRUE(Slot(VehicleSlotType::Skill1)->addIcon->activeSelf());
}

TEST_F(ShopTest, AnEmptySlotListStaysHiddenAndSoDoesThePanel) {
  Open();
  TapTab(CustomVehicleCategoryType::Equipment);
  Tap(Slot(VehicleSlotType::Rear));
  EXPECT_EQ(shop->currentVehicleSlotType, VehicleSlotType::Rear);
  EXPECT_TRUE(Titles().empty());
  EXPECT_EQ(ListY(), CustomizeVehicle::kListHiddenY);
  EXPECT_FALSE(panel->isVisible);
  EXPECT_EQ(PanelX(), ItemDetailPanel::kHiddenX);
}

TEST_F(ShopTest, TheChosenTabIgnoresAnotherClick) {
  CurrentGame::set_money(1000);
  Open();
  TapTab(CustomVehicleCategoryType::Equipment);
  Tap(Entry("Cannon"));
  TapTab(CustomVehicleCategoryType::Equipment);
  EXPECT_EQ(Shown(), "Cannon") << "a rebuild would have gone back to the mounted Gun";
  EXPECT_EQ(shop->selectedVehicle->vehicleData.slots.at(0).itemName, "Cannon");
}

// ---- turning -----------------------------------------------------------------------------------------

struct DragCase {
  float dx;
  float turn;  // degrees about y
};

class ShopDragTest : public ShopTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(ShopDragTest, DraggingTheBackgroundTurnsTheBodyAThirdOfADegreePerPixel) {
  Open();
  Transform& body = shop->selectedVehicle->transform();
  const float before = body.eulerAngles().y;
  Vector2 at{960.f, 540.f};
  Input::InjectPointer(1, TouchPhase::Began, at);
  Step();
  // In five moves: each counts from the last, the first from the press.
  for (int i = 1; i <= 5; ++i) {
    Input::InjectPointer(1, TouchPhase::Moved, at + Vector2{GetParam().dx * static_cast<float>(i) / 5.f, 3.f});
    Step();
  }
  Input::InjectPointer(1, TouchPhase::Ended, at + Vector2{GetParam().dx, 3.f});
  Step();
  EXPECT_NEAR(Mathf::DeltaAngle(before, body.eulerAngles().y), GetParam().turn, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Drags, ShopDragTest, ::testing::Values(DragCase{100.f, -30.f}, DragCase{-50.f, 15.f}));

TEST_F(ShopTest, LeftAloneTheBodyTurnsSlowlyButNotUnderAFinger) {
  Open();
  shop->idleTurnSpeed = 20.f;
  Transform& body = shop->selectedVehicle->transform();
  Vector2 at{960.f, 540.f};
  Input::InjectPointer(1, TouchPhase::Began, at);
  Step();
  float held = body.eulerAngles().y;
  StepSeconds(3.f);
  EXPECT_NEAR(Mathf::DeltaAngle(held, body.eulerAngles().y), 0.f, 1e-3f);
  Input::InjectPointer(1, TouchPhase::Ended, at);
  Step();
  StepSeconds(CustomizeVehicle::kIdleTurnDelay + 1.f);
  EXPECT_NEAR(Mathf::DeltaAngle(held, body.eulerAngles().y), 20.f, 0.5f);
}

// ---- the shipped menu ----------------------------------------------------------------------------------

class ShippedShopTest : public ShopTest {
 protected:
  void SetUp() override {
    ShopTest::SetUp();
    Resources::SetRoot(std::filesystem::path(IH_SOURCE_DIR) / "assets");
  }
};

TEST_F(ShippedShopTest, TheMenuOpensTheShopWithEveryBodyAndSlotAndLeavingItKeepsAnOwnedBody) {
  CurrentGame::set_unlockedLevel(1);
  ASSERT_TRUE(world_->LoadSceneNow("MainMenu"));
  Settle();
  ASSERT_TRUE(MainMenu::Instance);
  shop = MainMenu::Instance->customizeVehicle.get();
  ASSERT_NE(shop, nullptr);
  panel = shop->itemDetailPanel.get();
  Tap(ButtonCalling("OnEquipmentClick"));
  EXPECT_FLOAT_EQ(Alpha(shop), 1.f);

  GameLibrary* library = GameLibrary::Instance();
  ASSERT_EQ(shop->vehicles.size(), library->vehicleBodyDefinitions.size());
  std::set<VehicleSlotType> wanted, buttons;
  for (size_t k = 0; k < shop->vehicles.size(); ++k) {
    ASSERT_TRUE(shop->vehicles[k]) << k;
    EXPECT_EQ(shop->vehicles[k]->transform().parent()->position(), (Vector3{15.f * static_cast<float>(k), 0.f, 0.f}));
    for (const VehicleSlotsDefinition& s : library->vehicleBodyDefinitions[k]->slots) wanted.insert(s.slotType);
  }
  for (const Ref<VehicleSlotItem>& s : shop->slotItems) buttons.insert(s->slotType);
  EXPECT_EQ(buttons, wanted) << "a button for every slot type the bodies have";
  EXPECT_EQ(Titles(), (std::vector<std::string>{"Buggy", "Jeep", "Truck"}));

  // The Jeep is open from level 2 but costs 1500; each add-gold press brings 1000 and redraws the counter.
  Tap(Entry("Jeep"));
  EXPECT_EQ(Buttons(), "b");
  EXPECT_EQ(Text(panel->buyPriceText), "1500");
  Tap(ButtonCalling("OnAddGoldClick"));
  EXPECT_EQ(Buttons(), "b");
  Tap(ButtonCalling("OnAddGoldClick"));
  EXPECT_EQ(Buttons(), "B");
  EXPECT_EQ(CurrentGame::selectedVehicleIndex(), 1);

  // Back without buying: the Buggy again.
  Tap(ButtonCalling("OnBackButtonClick"));
  EXPECT_EQ(CurrentGame::selectedVehicleIndex(), 0);
  Tap(ButtonCalling("OnEquipmentClick"));
  EXPECT_EQ(Shown(), "Buggy");
  TapTab(CustomVehicleCategoryType::Equipment);
  EXPECT_EQ(Shown(), "Machine gun");
  Tap(panel->upgradeButton.get());
  EXPECT_EQ(CurrentGame::money(), 2100 - 250);
  EXPECT_EQ(Prefs::GetInt("Buggy MG_Small_UpgradeCount", 0), 1);
  for (const LogEntry& e : log_->entries()) EXPECT_NE(e.level, LogLevel::Error) << e.message;
}

// Every frame in the shop runs the screen, the body turning on its stand, its physics and the camera rig:
// once warm, none of it allocates.
TEST_F(ShippedShopTest, WarmFramesWithTheShopOpenAllocateNothing) {
  CurrentGame::set_money(5000);
  ASSERT_TRUE(world_->LoadSceneNow("MainMenu"));
  Settle();
  shop = MainMenu::Instance->customizeVehicle.get();
  panel = shop->itemDetailPanel.get();
  Tap(ButtonCalling("OnEquipmentClick"));
  TapTab(CustomVehicleCategoryType::Equipment);
  ASSERT_EQ(Shown(), "Machine gun");
  ASSERT_GT(shop->idleTurnSpeed, 0.f);
  StepSeconds(CustomizeVehicle::kIdleTurnDelay + 1.f);  // turning by itself by now
  Transform& body = shop->selectedVehicle->transform();
  const float before = body.eulerAngles().y;
  {
    testing::AllocationScope scope;
    StepSeconds(2.f);
    EXPECT_EQ(scope.count(), 0u) << "left alone";
  }
  EXPECT_GT(std::fabs(Mathf::DeltaAngle(before, body.eulerAngles().y)), 10.f) << "it did turn";
  // A finger dragging the body round, one move a frame, out over the counter and back. The first pass
  // warms up: the first hit on an object nothing has referred to yet makes its reference block, once.
  Vector2 at{960.f, 540.f};
  auto sweep = [&] {
    for (int i = 0; i < 240; ++i) {
      float x = static_cast<float>(i < 120 ? i : 240 - i) * 5.f;
      Input::InjectPointer(1, TouchPhase::Moved, at + Vector2{x, 0.f});
      Step();
    }
  };
  Input::InjectPointer(1, TouchPhase::Began, at);
  sweep();
  testing::AllocationScope scope;
  sweep();
  EXPECT_EQ(scope.count(), 0u) << "dragged";
}

}  // namespace
}  // namespace ih
