// The customisation screen and its counter, driven by touches: the stands and their cameras, the lists,
// buying, equipping, upgrading and what each writes to the store. The catalogue is ui/testdata: three
// bodies (Rover free; Hauler for 500; Tank for 900, from level 4), guns for the Top slot (Gun free with
// five levels, Cannon for 300, Laser from level 5), two consumable skills listed in both skill slots, and
// an empty Rear slot.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/camerarig/CameraBrain.h"
#include "engine/camerarig/VirtualCamera.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/Instantiate.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/CurrentGame.h"
#include "game/VehicleItemDefinition.h"
#include "ui/CategoryItem.h"
#include "ui/CustomizeVehicle.h"
#include "ui/ItemDetailPanel.h"
#include "ui/ItemSelectorItem.h"
#include "ui/VehicleItemProperty.h"
#include "ui/VehicleSlotItem.h"
#include "ui/VehicleStand.h"
#include "ui/testing/HudTest.h"
#include "vehicle/Vehicle.h"

namespace ih {
namespace {

class ShopTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    Resources::SetRoot(std::filesystem::path(IH_SOURCE_DIR) / "ui" / "testdata");
    Input::Reset();
  }
  void TearDown() override {
    Input::Reset();
    HudTest::TearDown();
  }

  // The screen with a camera rig behind it, after its first frame and the list's slide-in.
  void Open() {
    auto* cam = new GameObject("Main Camera");
    cam->AddComponent<Camera>();
    brain = cam->AddComponent<CameraBrain>();
    (new GameObject("MenuCamera"))->AddComponent<VirtualCamera>()->priority = 10;
    GameObject* made = Instantiate(*Resources::Load<GameObject>("templates/Shop"));
    ASSERT_NE(made, nullptr);
    shop = made->GetComponent<CustomizeVehicle>();
    ASSERT_NE(shop, nullptr);
    panel = shop->itemDetailPanel.get();
    Settle();
  }
  // Long enough for every slide and fade of the screen to end.
  void Settle() { StepSeconds(1.2f); }

  static Vector2 Middle(Component* c) {
    Rect r = static_cast<RectTransform&>(c->transform()).ScreenRect();
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  }
  // A finger pressed and lifted on the middle of the object, then the screen left to settle.
  void Tap(Component* c) {
    ASSERT_NE(c, nullptr);
    Vector2 at = Middle(c);
    Input::InjectPointer(1, TouchPhase::Began, at);
    Step();
    Input::InjectPointer(1, TouchPhase::Ended, at);
    Step();
    Settle();
  }
  void TapTab(CustomVehicleCategoryType t) { Tap(shop->categoryItems[static_cast<size_t>(t)].get()); }
  VehicleSlotItem* Slot(VehicleSlotType t) {
    for (const Ref<VehicleSlotItem>& s : shop->slotItems)
      if (s->slotType == t) return s.get();
    ADD_FAILURE() << "no slot button";
    return nullptr;
  }
  ItemSelectorItem* Entry(const std::string& title) {
    for (const Ref<ItemSelectorItem>& e : shop->selectorItems())
      if (e && e->definition && e->definition->title == title) return e.get();
    ADD_FAILURE() << "no entry " << title;
    return nullptr;
  }
  std::vector<std::string> Titles() {
    std::vector<std::string> out;
    for (const Ref<ItemSelectorItem>& e : shop->selectorItems()) out.push_back(e->definition->title);
    return out;
  }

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
  static std::string Saved(const std::string& vehicle) { return Prefs::GetString(vehicle + "_VehicleData", ""); }
  static float Alpha(Component* c) { return c->GetComponent<CanvasGroup>()->alpha; }

  CameraBrain* brain = nullptr;
  CustomizeVehicle* shop = nullptr;
  ItemDetailPanel* panel = nullptr;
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

}  // namespace
}  // namespace ih
