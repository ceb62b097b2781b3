// The saved loadout: what a fresh install writes, byte for byte, how edits and reloads change it, and
// what the slots build from it.
#include <gtest/gtest.h>

#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Text.h"
#include "equipment/VehicleItemBase.h"
#include "game/Lazy.h"
#include "game/Tutorial.h"
#include "game/VehicleItemDefinition.h"
#include "vehicle/JoystickSkillButton.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleData.h"
#include "vehicle/VehicleJoystick.h"
#include "vehicle/VehicleSlots.h"
#include "vehicle/VehicleWheel.h"
#include "vehicle/testing/RecordingSkill.h"
#include "vehicle/testing/VehicleTest.h"

namespace ih {
namespace {

// The first part is the object name that MakeRacer sets.
constexpr const char* kKey = "Racer_VehicleData";
// slotType is the stored number of a VehicleSlotType: 1 for the wheels, 3 for Boost, 6 for Top.
// The tests compare this as text, so renumbering the enum, renaming a field or changing the order
// fails them, and renumbering would also misread loadouts already saved.
constexpr const char* kDefaults =
    R"({"slots":[{"slotType":1,"itemName":"WheelSlick"},{"slotType":3,"itemName":"Nitro"},{"slotType":6,"itemName":"Gun"}]})";

class LoadoutTest : public VehicleTest {
 protected:
  // Tests compare the result by pointer with what the loadout resolved, so loading the same path
  // again has to give the same object.
  VehicleItemDefinitionBase* Item(const char* name) {
    return Resources::Load<VehicleItemDefinitionBase>(std::string("items/") + name);
  }
  // Names of the items built under a mount, in order.
  std::string Built(Vehicle* car, const char* mount) {
    std::string names;
    // Inactive children are skipped because a replaced item is deactivated at once but stays a
    // child until the frame ends. The space after each name keeps two items apart, and an empty
    // mount gives an empty string.
    for (Transform* t : car->transform().Find(std::string("Mounts/") + mount)->children())
      if (t->gameObject().activeSelf()) names += t->gameObject().name() + " ";
    return names;
  }
};

TEST_F(LoadoutTest, AFreshInstallSavesTheBodysDefaultsInSlotOrder) {
  ASSERT_FALSE(Prefs::HasKey(kKey));
  Vehicle* car = MakeRacer();
  EXPECT_EQ(Prefs::GetString(kKey), kDefaults);
  ASSERT_EQ(car->vehicleData.slots.size(), 3u);
  EXPECT_EQ(car->vehicleData.slots[0].Item(), Item("WheelSlick"));
  EXPECT_EQ(car->vehicleData.slots[2].Item(), Item("Gun"));
  EXPECT_EQ(Built(car, "Boost"), "Booster(Clone) ");
  EXPECT_EQ(Built(car, "Top"), "TriggerGun(Clone) ");
  EXPECT_EQ(Built(car, "Rear"), "");
  ExpectNoErrors();
}

TEST_F(LoadoutTest, EquippingAndUnequippingEditTheSavedText) {
  Vehicle* car = MakeRacer();
  // A new slot goes to the end of the list, so Rear, stored as 5, follows Top, stored as 6: the
  // order is that of insertion and not of slot numbers.
  car->AddItemToSlot(VehicleSlotType::Rear, Item("Hook"));
  EXPECT_EQ(Prefs::GetString(kKey),
            R"({"slots":[{"slotType":1,"itemName":"WheelSlick"},{"slotType":3,"itemName":"Nitro"},)"
            R"({"slotType":6,"itemName":"Gun"},{"slotType":5,"itemName":"Hook"}]})");
  car->AddItemToSlot(VehicleSlotType::Top, Item("Cannon"));  // replaced in place
  EXPECT_EQ(Prefs::GetString(kKey),
            R"({"slots":[{"slotType":1,"itemName":"WheelSlick"},{"slotType":3,"itemName":"Nitro"},)"
            R"({"slotType":6,"itemName":"Cannon"},{"slotType":5,"itemName":"Hook"}]})");
  // A null item removes the slot's entry instead of leaving an empty one, which is why the text
  // can match the defaults exactly again.
  car->AddItemToSlot(VehicleSlotType::Rear, nullptr);
  car->AddItemToSlot(VehicleSlotType::Top, Item("Gun"));
  EXPECT_EQ(Prefs::GetString(kKey), kDefaults);
  car->AddItemToSlot(VehicleSlotType::Skill2, nullptr);  // nothing there: nothing changes
  EXPECT_EQ(Prefs::GetString(kKey), kDefaults);

  // A preview changes the loadout in memory only; a refresh builds it.
  car->ShowItemSlot(VehicleSlotType::Rear, Item("Hook"));
  EXPECT_EQ(Prefs::GetString(kKey), kDefaults);
  car->slots->Refresh();
  EXPECT_EQ(Built(car, "Rear"), "Hook(Clone) ");
  car->ShowItemSlot(VehicleSlotType::Top, nullptr);
  car->slots->Refresh();
  EXPECT_EQ(Built(car, "Top"), "") << "the old item is hidden at once and goes at the end of the frame";
  Steps(1);
  EXPECT_EQ(car->transform().Find("Mounts/Top")->childCount(), 0);
}

TEST_F(LoadoutTest, AReloadKeepsNamesButResolvesOnlyWhatTheBodyStillLists) {
  // Saved by an older version: a gun since dropped from the body's list, and a slot it never had.
  const char* saved =
      R"({"slots":[{"slotType":6,"itemName":"Laser"},{"slotType":42,"itemName":"Gun"},{"slotType":1,"itemName":"WheelKnobby"}]})";
  // Written before MakeRacer, whose single step is when the car reads its loadout.
  Prefs::SetString(kKey, saved);
  Vehicle* car = MakeRacer();
  ASSERT_EQ(car->vehicleData.slots.size(), 3u);
  EXPECT_EQ(car->vehicleData.slots[0].Item(), nullptr);
  EXPECT_EQ(car->vehicleData.slots[0].itemName, "Laser");
  // Gun is a real item, but slot 42 is unknown to the body, so the entry stays unresolved.
  EXPECT_EQ(car->vehicleData.slots[1].Item(), nullptr);
  EXPECT_EQ(car->vehicleData.slots[2].Item(), Item("WheelKnobby"));
  EXPECT_EQ(Built(car, "Top"), "") << "an unresolved entry builds nothing";
  EXPECT_EQ(Built(car, "Boost"), "") << "a saved loadout is not topped up with defaults";
  // Saving writes itemName and not the resolved item, so an entry that resolved to null keeps its
  // name.
  car->SaveVehicleData();
  EXPECT_EQ(Prefs::GetString(kKey), saved) << "written back unchanged";
}

TEST_F(LoadoutTest, AStoredTextThatIsNotALoadoutIsReplacedByTheDefaults) {
  struct Case {
    const char* what;
    const char* text;
  } cases[] = {{"not JSON", "{slots:"}, {"wrong field type", R"({"slots":[{"slotType":"x","itemName":3}]})"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Prefs::SetString(kKey, c.text);
    // Without clearing, the warning from the first case would satisfy the check in the second. The
    // car is destroyed at the end of each round for a similar reason, so that the next one starts
    // alone.
    log_->Clear();
    Vehicle* car = MakeRacer();
    EXPECT_EQ(Prefs::GetString(kKey), kDefaults);
    EXPECT_TRUE(log_->Contains(kKey)) << "the warning names the key";
    DestroyImmediate(&car->gameObject());
  }
}

TEST_F(LoadoutTest, TheTutorialBuildsOnlyTheWheelsAndTheBoost) {
  Prefs::SetString(kKey,
                   R"({"slots":[{"slotType":1,"itemName":"WheelKnobby"},{"slotType":3,"itemName":"Nitro"},)"
                   R"({"slotType":6,"itemName":"Gun"},{"slotType":7,"itemName":"Blast"}]})");
  // The flag has to be set before the car's first step builds the slots; TearDown puts it back.
  Tutorial::IsActive = true;
  Controls c = MakeControls();
  MakeGameManager(c.stick);
  Vehicle* car = MakeRacer({}, c.stick);
  EXPECT_EQ(Built(car, "Boost"), "Booster(Clone) ");
  EXPECT_EQ(Built(car, "Top"), "");
  EXPECT_EQ(Built(car, "Skill1"), "");
  EXPECT_FALSE(c.skills[0]->gameObject().activeSelf());
  EXPECT_FALSE(c.fireButton->activeSelf());
  EXPECT_FLOAT_EQ(Wheel(car, "FL")->tireGripFactor, 1.2f) << "the saved wheels are fitted";
}

TEST_F(LoadoutTest, SkillSlotsWireTheirButtons) {
  Item("Shield")->set_OwnedCount(2);
  Prefs::SetString(kKey, R"({"slots":[{"slotType":8,"itemName":"Shield"}]})");
  Controls c = MakeControls();
  MakeGameManager(c.stick);
  Vehicle* car = MakeRacer({}, c.stick);
  EXPECT_FALSE(c.skills[0]->gameObject().activeSelf()) << "an empty skill slot leaves its button alone";
  ASSERT_TRUE(c.skills[1]->gameObject().activeSelf());
  EXPECT_EQ(c.skills[1]->definition.get(), Item("Shield"));
  EXPECT_EQ(c.skills[1]->countText->text(), "2");
  // The button talks to the item built for the slot.
  auto* item = car->transform().Find("Mounts/Skill2")->GetChild(0)->gameObject().GetComponent<RecordingSkill>();
  ASSERT_NE(item, nullptr);
  // 151 steps of 0.02 s are 3.02 s, just past the default refill time. No step follows Use, so the
  // 0.3 s skill cannot have ended yet and only its start is heard.
  Steps(151);  // refilled after 3 s
  c.skills[1]->Use();
  EXPECT_EQ(item->heard, (std::vector<JoystickSkillButtonState>{JoystickSkillButtonState::DurationStart}));
}

TEST_F(LoadoutTest, ASlotWithoutAnAttachPointIsAnErrorNamingIt) {
  Vehicle* car = MakeRacer();
  // The index is a position in the container list, not the slot number, which is 6 for Top.
  car->slots->slotContainers[2].attachPoint = nullptr;  // Top
  log_->Clear();
  car->slots->Refresh();
  EXPECT_TRUE(log_->Contains("'Racer': the Top slot has no attachPoint, so 'Gun' is not built"));
  EXPECT_EQ(Built(car, "Boost"), "Booster(Clone) ") << "the other slots are built";
}

// Needs no car or saved text, so it sets up only a world and the resource root itself.
TEST(VehicleDataTest, HasItemLooksOnlyAtOtherSlots) {
  World world;
  Resources::SetRoot(std::filesystem::path(IH_SOURCE_DIR) / "vehicle/testdata");
  auto* gun = Resources::Load<VehicleItemDefinitionBase>("items/Gun");
  auto* hook = Resources::Load<VehicleItemDefinitionBase>("items/Hook");
  VehicleData data;
  data.slots.emplace_back(VehicleSlotType::Top, gun);
  data.slots.emplace_back(VehicleSlotType::Rear, nullptr);
  // The gun sits in Top, so excluding Rear finds it and excluding Top does not. In the last case
  // Rear does hold a null item, yet asking for null still answers false: an empty slot does not
  // count as having the item.
  struct Case {
    VehicleSlotType exclude;
    VehicleItemDefinitionBase* item;
    bool has;
  } cases[] = {{VehicleSlotType::Rear, gun, true},
               {VehicleSlotType::Top, gun, false},
               {VehicleSlotType::Top, hook, false},
               {VehicleSlotType::Top, nullptr, false}};
  for (const Case& c : cases) EXPECT_EQ(data.HasItem(c.exclude, c.item), c.has);
  EXPECT_EQ(data.slots[0].itemName, "Gun");
  data.slots[0].set_Item(hook);
  EXPECT_EQ(data.slots[0].itemName, "Hook");
}

}  // namespace
}  // namespace ih
