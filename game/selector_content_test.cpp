// The shipped slot popup on the shipped main menu: every slot button of the shop takes a long press, and
// the popup made from "VehicleItemSelectorCanvas" is wired so that a finger can pick and fit an item.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/assets/Resources.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/CurrentGame.h"
#include "game/VehicleItemDefinition.h"
#include "game/testing/GameTest.h"
#include "ui/CategoryItem.h"
#include "ui/CustomizeVehicle.h"
#include "ui/MainMenu.h"
#include "ui/VehicleItemSelectorCanvas.h"
#include "ui/VehicleItemSelectorInfo.h"
#include "ui/VehicleItemSelectorItem.h"
#include "ui/VehicleSlotItem.h"
#include "ui/VehicleSlotLongPress.h"
#include "vehicle/Vehicle.h"

namespace ih {
namespace {

// Runs GameTest's world on the shipped assets and drives it with an injected finger.
class ShippedSelectorTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    // Replaces the game/testdata root, and comes after the base SetUp so that the base cannot put
    // its own root back.
    Resources::SetRoot(std::filesystem::path(IH_SOURCE_DIR) / "assets");
    Input::Reset();
  }
  void TearDown() override {
    // Input is static and outlives the world, so a finger still down would carry over into the
    // next test.
    Input::Reset();
    GameTest::TearDown();
  }
  // Counts 60 frames to a second and drops any fraction: 0.6 gives 36 frames.
  void Seconds(float s) { Step(static_cast<int>(s * 60.f)); }
  // Centre of the component's rectangle on screen. It must sit on a RectTransform, as the cast is
  // unchecked.
  static Vector2 Middle(Component* c) {
    Rect r = static_cast<RectTransform&>(c->transform()).ScreenRect();
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  }
  // One whole press: down, held for the given time, up, a frame to handle the release, then 72
  // frames for the screen to settle. A hold of 0.05 (3 frames) serves as a tap, 0.6 (36 frames) as
  // a long press. The component must outlive the hold, since its centre is measured again for the
  // release.
  void Touch(Component* c, float seconds) {
    ASSERT_NE(c, nullptr);
    Input::InjectPointer(1, TouchPhase::Began, Middle(c));
    Seconds(seconds);
    Input::InjectPointer(1, TouchPhase::Ended, Middle(c));
    Step();
    Seconds(1.2f);
  }
};

TEST_F(ShippedSelectorTest, EverySlotButtonTakesALongPressAndThePopupFitsWhatAFingerPicks) {
  // The heavy gun must be owned and its level unlocked before the menu loads, or its card would
  // not offer the equip button that is touched later.
  Prefs::SetInt("Buggy MG_Heavy_Owned", 1);
  CurrentGame::set_unlockedLevel(1);  // the heavy gun's
  ASSERT_TRUE(world().LoadSceneNow("MainMenu"));
  Step(2);
  MainMenu::ShowCustomizeVehicle();
  Seconds(1.5f);
  CustomizeVehicle* shop = MainMenu::Instance->customizeVehicle.get();
  ASSERT_NE(shop, nullptr);
  std::set<VehicleSlotType> pressable;
  for (const Ref<VehicleSlotItem>& slot : shop->slotItems) {
    auto* press = slot->GetComponent<VehicleSlotLongPress>();
    ASSERT_NE(press, nullptr) << slot->gameObject().name();
    ASSERT_TRUE(press->fillImage) << slot->gameObject().name();
    // The cue has to hang under its own slot, so that a press does not fill another slot's image.
    EXPECT_TRUE(press->fillImage->transform().IsChildOf(&slot->transform()));
    EXPECT_FALSE(press->fillImage->gameObject().activeSelf()) << "no cue until a finger is held on it";
    pressable.insert(slot->slotType);
  }
  // Compares by slot type: each slot the selected vehicle defines needs a button, though the shop
  // may have buttons for more.
  for (const VehicleSlotsDefinition& s : shop->selectedVehicle->definition->slots)
    EXPECT_TRUE(pressable.count(s.slotType)) << SlotTitle(s.slotType) << " has no button to press";

  // The category list is indexed by the enum's value, so its order in the scene has to match the
  // enum.
  Touch(shop->categoryItems[static_cast<size_t>(CustomVehicleCategoryType::Equipment)].get(), 0.05f);
  VehicleSlotItem* top = nullptr;
  for (const Ref<VehicleSlotItem>& slot : shop->slotItems)
    if (slot->slotType == VehicleSlotType::Top) top = slot.get();
  Touch(top, 0.6f);
  std::vector<VehicleItemSelectorCanvas*> open = FindObjectsOfType<VehicleItemSelectorCanvas>();
  ASSERT_EQ(open.size(), 1u);
  VehicleItemSelectorCanvas* popup = open.front();
  EXPECT_EQ(popup->titleText->text(), "TOP GUN");
  ASSERT_EQ(popup->items().size(), shop->SlotDefinition(VehicleSlotType::Top)->items.size());
  // Starts at 1 to compare each icon with its left neighbour.
  for (size_t i = 1; i < popup->items().size(); ++i) {
    Rect a = static_cast<RectTransform&>(popup->items()[i - 1]->transform()).ScreenRect();
    Rect b = static_cast<RectTransform&>(popup->items()[i]->transform()).ScreenRect();
    EXPECT_GE(b.x, a.x + a.width) << "icons side by side, not on top of each other";
  }
  // With nothing picked yet, the card opens on the gun already fitted, so it shows the equipped
  // mark and no equip button.
  VehicleItemSelectorInfo* card = popup->selectorInfo.get();
  EXPECT_EQ(card->defRef->name(), "MG_Small");
  EXPECT_TRUE(card->equippedMark->activeSelf());
  EXPECT_FALSE(card->equipButton->gameObject().activeSelf());
  EXPECT_FALSE(card->unequipButton->gameObject().activeSelf()) << "the slot came with its gun";
  EXPECT_FALSE(card->upgradeButton->gameObject().activeSelf());
  EXPECT_EQ(card->properties().size(), card->defRef->propertyDefinitions.size());

  VehicleItemSelectorItem* heavy = nullptr;
  for (const Ref<VehicleItemSelectorItem>& i : popup->items())
    if (i->defRef->name() == "MG_Heavy") heavy = i.get();
  ASSERT_NE(heavy, nullptr);
  // Kept in its own pointer because fitting closes the popup, and the heavy item goes with it,
  // while the last checks still need the definition.
  VehicleItemDefinitionBase* heavyGun = heavy->defRef.get();
  Touch(heavy, 0.05f);
  EXPECT_EQ(card->defRef.get(), heavyGun);
  EXPECT_EQ(card->titleText->text(), heavyGun->title);
  ASSERT_TRUE(card->equipButton->gameObject().activeSelf()) << card->NoticeText();
  Touch(card->equipButton.get(), 0.05f);
  // Touch has already waited for the popup to close, so none may be left.
  EXPECT_TRUE(FindObjectsOfType<VehicleItemSelectorCanvas>().empty());
  EXPECT_NE(Prefs::GetString("Buggy_VehicleData", "").find(R"({"slotType":6,"itemName":"MG_Heavy"})"), std::string::npos);
  EXPECT_EQ(top->itemImage->sprite.get(), heavyGun->icon.get()) << "the screen shows it";
  // Covers the whole run, scene loading included; warnings are allowed, errors are not.
  for (const LogEntry& e : log_->entries()) EXPECT_NE(e.level, LogLevel::Error) << e.message;
}

}  // namespace
}  // namespace ih
