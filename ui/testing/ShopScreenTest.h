#pragma once
// Fixture for the tests of the customisation screen on ui/testdata's catalogue (templates/Shop): the
// screen with a camera rig behind it, driven by touches, and lookups of its slot buttons, list entries
// and saved loadouts.
#include <string>
#include <vector>

#include "ui/CustomVehicleCategoryType.h"
#include "ui/testing/HudTest.h"
#include "game/VehicleSlotType.h"

namespace ih {

class CameraBrain;
class CustomizeVehicle;
class ItemDetailPanel;
class ItemSelectorItem;
class VehicleSlotItem;

class ShopScreenTest : public HudTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The screen made, before its first frame.
  void MakeScreen();
  // The screen after its first frame and the list's slide-in.
  void Open() {
    MakeScreen();
    Settle();
  }
  // Long enough for every slide and fade of the screen to end.
  void Settle() { StepSeconds(1.2f); }
  // A finger down and up on the object, then the screen left to settle.
  void Tap(Component* c) {
    HudTest::Tap(c);
    Settle();
  }
  void TapTab(CustomVehicleCategoryType t);
  VehicleSlotItem* Slot(VehicleSlotType t);
  ItemSelectorItem* Entry(const std::string& title);
  std::vector<std::string> Titles();
  static std::string Saved(const std::string& vehicle);

  CameraBrain* brain = nullptr;
  CustomizeVehicle* shop = nullptr;
  ItemDetailPanel* panel = nullptr;
};

}  // namespace ih
