/*
 * Builds the shop screen from its template and gives tests ways to tap it and look things up in
 * it. SetUp points the resources at the test data before MakeScreen loads from them, and
 * MakeScreen fills the shared pointers that the tap and lookup helpers read, so it has to run
 * first. Input is reset on both sides of a test so that no touch carries over.
 */
#include "ui/testing/ShopScreenTest.h"

#include <filesystem>

#include "engine/assets/Resources.h"
#include "engine/camerarig/CameraBrain.h"
#include "engine/camerarig/VirtualCamera.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/Instantiate.h"
#include "engine/render/Camera.h"
#include "engine/ui/Input.h"
#include "game/VehicleItemDefinition.h"
#include "ui/CategoryItem.h"
#include "ui/CustomizeVehicle.h"
#include "ui/ItemDetailPanel.h"
#include "ui/ItemSelectorItem.h"
#include "ui/VehicleSlotItem.h"

namespace ih {

void ShopScreenTest::SetUp() {
  HudTest::SetUp();
  Resources::SetRoot(std::filesystem::path(IH_SOURCE_DIR) / "ui" / "testdata");
  Input::Reset();
}

void ShopScreenTest::TearDown() {
  Input::Reset();
  HudTest::TearDown();
}

void ShopScreenTest::MakeScreen() {
  auto* cam = new GameObject("Main Camera");
  cam->AddComponent<Camera>();
  brain = cam->AddComponent<CameraBrain>();
  (new GameObject("MenuCamera"))->AddComponent<VirtualCamera>()->priority = 10;
  GameObject* made = Instantiate(*Resources::Load<GameObject>("templates/Shop"));
  // A failed ASSERT leaves only this method: the test goes on with shop and panel still null.
  ASSERT_NE(made, nullptr);
  shop = made->GetComponent<CustomizeVehicle>();
  ASSERT_NE(shop, nullptr);
  panel = shop->itemDetailPanel.get();
}

// The enum value is the index, so categoryItems must be in enum order.
void ShopScreenTest::TapTab(CustomVehicleCategoryType t) { Tap(shop->categoryItems[static_cast<size_t>(t)].get()); }

VehicleSlotItem* ShopScreenTest::Slot(VehicleSlotType t) {
  for (const Ref<VehicleSlotItem>& s : shop->slotItems)
    if (s->slotType == t) return s.get();
  // Marks the test as failed but lets it run on, so the caller still receives null.
  ADD_FAILURE() << "no slot button";
  return nullptr;
}

ItemSelectorItem* ShopScreenTest::Entry(const std::string& title) {
  for (const Ref<ItemSelectorItem>& e : shop->selectorItems())
    if (e && e->definition && e->definition->title == title) return e.get();
  ADD_FAILURE() << "no entry " << title;
  return nullptr;
}

std::vector<std::string> ShopScreenTest::Titles() {
  std::vector<std::string> out;
  for (const Ref<ItemSelectorItem>& e : shop->selectorItems()) out.push_back(e->definition->title);
  return out;
}

std::string ShopScreenTest::Saved(const std::string& vehicle) { return Prefs::GetString(vehicle + "_VehicleData", ""); }

}  // namespace ih
