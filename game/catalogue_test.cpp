/*
 * Checks the catalogue from the library resource down to single property values, against the test
 * data's items and the preferences store. Most cases load a record by name, write saved values
 * through its setters or straight into the store, and compare what the record then answers. The
 * Buggy at index 0 is the selected body unless a test selects another, so expected keys start with
 * its name. Several tests overwrite fields of a loaded record to build their cases, and rely on
 * the getters reading those fields afresh at each call.
 */
#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/prefs/Prefs.h"
#include "game/CurrentGame.h"
#include "game/GameLibrary.h"
#include "game/HQItemDefinition.h"
#include "game/Level.h"
#include "game/VehicleItemDefinition.h"
#include "game/testing/GameTest.h"
#include "game/testing/PropertyProbe.h"

namespace ih {
namespace {

// Adds loading an item by its asset name, as the base type unless a test needs the fields of a
// derived one.
class CatalogueTest : public GameTest {
 protected:
  template <typename T = VehicleItemDefinitionBase>
  T* Item(const std::string& name) {
    // EXPECT is used because ASSERT needs a function returning void. A missing item is reported by
    // name, and the caller still receives the null.
    T* item = Resources::Load<T>("items/" + name);
    EXPECT_NE(item, nullptr) << name;
    return item;
  }
};

TEST_F(CatalogueTest, LibraryIsMadeOncePerSceneFromTheResource) {
  GameLibrary* library = GameLibrary::Instance();
  ASSERT_NE(library, nullptr);
  // The library must be a live copy in the scene, not the template it was made from.
  EXPECT_FALSE(library->gameObject().isTemplate());
  EXPECT_EQ(GameLibrary::Instance(), library);
  ASSERT_EQ(library->vehicleBodyDefinitions.size(), 2u);
  EXPECT_EQ(library->vehicleBodyDefinitions[0]->name(), "Buggy");
  EXPECT_EQ(library->levels.size(), 2u);

  // A scene load takes the library with it; the next use makes a new one.
  world().SetSceneBuilder([](World&, const std::string&) { return true; });
  ASSERT_TRUE(world().LoadSceneNow("Empty"));
  GameLibrary* next = GameLibrary::Instance();
  ASSERT_NE(next, nullptr);
  // A library left over from the previous scene would make this two.
  EXPECT_EQ(FindObjectsOfType<GameLibrary>().size(), 1u);
}

TEST_F(CatalogueTest, MissingLibraryIsReportedOnceAndReadsAsEmpty) {
  // Redirecting the resource root makes the lookup fail. The second call must give null again
  // without logging again, hence the count of 1 below.
  Resources::SetRoot(dataDir());  // nothing there
  EXPECT_EQ(GameLibrary::Instance(), nullptr);
  EXPECT_EQ(GameLibrary::Instance(), nullptr);
  EXPECT_EQ(log_->Count("GameLibrary: the resource \"GameLibrary\" is missing or its root has no GameLibrary component"), 1);
  // Callers that build keys from the selected name get an empty string here, not a crash on the
  // null library.
  EXPECT_EQ(CurrentGame::selectedVehicleName(), "");
}

TEST_F(CatalogueTest, BodyListIsANewListInShopOrder) {
  GameLibrary* library = GameLibrary::Instance();
  std::vector<VehicleItemDefinitionBase*> bodies = library->vehicleBodyDefinitionBases();
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0]->name(), "Buggy");
  EXPECT_EQ(bodies[1]->name(), "Tank");
  // Emptying the returned list must leave the library's own at two entries, which shows that the
  // caller holds a copy.
  bodies.clear();
  EXPECT_EQ(library->vehicleBodyDefinitions.size(), 2u);
}

TEST_F(CatalogueTest, SpriteLookupIsExactAndFallsBackToTheDefault) {
  GameLibrary* library = GameLibrary::Instance();
  // Case matters: "Speed" and "speed" are separate entries with different colours, while "SPEED"
  // matches neither.
  EXPECT_EQ(library->GetSpriteByName("Speed").color, Color::red());  // the first of two "Speed" entries
  EXPECT_EQ(library->GetSpriteByName("speed").color, Color::blue());
  // Comparing addresses proves that the default entry itself comes back, not an equal copy.
  EXPECT_EQ(&library->GetSpriteByName("SPEED"), &library->defaultSpriteData);
  EXPECT_EQ(&library->GetSpriteByName(""), &library->defaultSpriteData);
}

TEST_F(CatalogueTest, IndicesOutsideTheListsAreReportedNotFollowed) {
  GameLibrary* library = GameLibrary::Instance();
  // Index 2 is the first one past a list of two, the usual off-by-one; -1 covers the other end.
  EXPECT_EQ(library->VehicleBodyAt(2), nullptr);
  EXPECT_EQ(library->VehicleBodyAt(-1), nullptr);
  EXPECT_EQ(library->LevelAt(5), nullptr);
  EXPECT_TRUE(log_->Contains("GameLibrary: no vehicle body at index 2 (vehicleBodyDefinitions has 2)"));
  EXPECT_TRUE(log_->Contains("GameLibrary: no level at index 5 (levels has 2)"));

}

TEST_F(CatalogueTest, SavedKeysArePrefixedWithTheSelectedBody) {
  auto* gun = Item("MG_Small");
  EXPECT_EQ(gun->SaveKey("_UpgradeCount"), "Buggy MG_Small_UpgradeCount");
  gun->set_Owned(true);
  gun->set_OwnedCount(2);
  gun->set_OwendUpgradeCount(3);
  // The fallback -9 differs from every value stored here, so a key written under another name
  // would show up as -9.
  EXPECT_EQ(Prefs::GetInt("Buggy MG_Small_Owned", -9), 1);
  EXPECT_EQ(Prefs::GetInt("Buggy MG_Small_OwnedCount", -9), 2);
  EXPECT_EQ(Prefs::GetInt("Buggy MG_Small_UpgradeCount", -9), 3);

  // Another body reads its own, untouched values, and writes under its own name.
  CurrentGame::set_selectedVehicleIndex(1);
  EXPECT_EQ(CurrentGame::selectedVehicleName(), "Tank");
  // The gun has no keys under the Tank's name yet, so these are the defaults, not the Buggy's 1, 2
  // and 3.
  EXPECT_FALSE(gun->Owned());
  EXPECT_EQ(gun->OwnedCount(), -1);
  EXPECT_EQ(gun->OwendUpgradeCount(), 0);
  gun->set_OwendUpgradeCount(1);
  EXPECT_EQ(Prefs::GetInt("Tank MG_Small_UpgradeCount", -9), 1);

  CurrentGame::set_selectedVehicleIndex(0);
  // Back on the Buggy the first values return, so the write made for the Tank did not touch them.
  EXPECT_TRUE(gun->Owned());
  EXPECT_EQ(gun->OwnedCount(), 2);
  EXPECT_EQ(gun->OwendUpgradeCount(), 3);
}

// Buggy (index 0) is free, Tank (index 1) is not; each body's own flag is saved under its own name.
struct OwnedBodyCase {
  int buggyOwned, tankOwned;  // -1: nothing saved
  int preferred, expected;
};

class OwnedBodyTest : public CatalogueTest, public ::testing::WithParamInterface<OwnedBodyCase> {};

TEST_P(OwnedBodyTest, TheNearestOwnedBodyBeforeThenAfterThePreferredOne) {
  const OwnedBodyCase& c = GetParam();
  // The name appears twice because the key is body name, then item name, and here the item is the
  // body itself. A case value of -1 skips the write and leaves the decision to the free flag.
  if (c.buggyOwned >= 0) Prefs::SetInt("Buggy Buggy_Owned", c.buggyOwned);
  if (c.tankOwned >= 0) Prefs::SetInt("Tank Tank_Owned", c.tankOwned);
  // Whatever is selected: a stale prefix must not decide.
  CurrentGame::set_selectedVehicleIndex(1 - c.preferred);
  EXPECT_EQ(GameLibrary::Instance()->OwnedBodyIndex(c.preferred), c.expected);
}

// In turn: the Tank is preferred but not owned, so the free Buggy before it is taken; the Tank is
// owned and kept; the Buggy is free and kept; the Buggy is stored as not owned, so the search goes
// on to the Tank after it; neither is owned, which gives -1.
INSTANTIATE_TEST_SUITE_P(Bodies, OwnedBodyTest,
                         ::testing::Values(OwnedBodyCase{-1, -1, 1, 0}, OwnedBodyCase{-1, 1, 1, 1},
                                           OwnedBodyCase{-1, -1, 0, 0}, OwnedBodyCase{0, 1, 0, 1},
                                           OwnedBodyCase{0, 0, 1, -1}));

TEST_F(CatalogueTest, UnsavedItemsReadTheirDefaultsWithoutWriting) {
  struct Case {
    const char* item;
    bool owned;
  } cases[] = {{"WheelBasic", true}, {"Buggy", true}, {"MG_Small", false}, {"Nitro", false}, {"Tank", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    auto* item = Item(c.item);
    EXPECT_EQ(item->Owned(), c.owned);
    EXPECT_EQ(item->OwnedCount(), -1);
    EXPECT_EQ(item->OwendUpgradeCount(), 0);
    // Asking for a default must not store it. A stored 0 or 1 would from then on override the free
    // flag in the data.
    EXPECT_FALSE(Prefs::HasKey(item->SaveKey("_Owned")));
    EXPECT_FALSE(Prefs::HasKey(item->SaveKey("_OwnedCount")));
    EXPECT_FALSE(Prefs::HasKey(item->SaveKey("_UpgradeCount")));
  }
  // Stored explicitly, ownership wins over the free flag; only a stored 1 reads as owned.
  auto* wheel = Item("WheelBasic");
  wheel->set_Owned(false);
  EXPECT_FALSE(wheel->Owned());
  // A 2 is no valid flag, and it must not count as owned just for being nonzero.
  Prefs::SetInt(wheel->SaveKey("_Owned"), 2);
  EXPECT_FALSE(wheel->Owned());
}

// The first rows step by (20 - 10) / 5 = 2, so saved level 0 gives 12 and level 2 gives 16. The
// falling row gives 30 - 20 x 2 / 4 = 20. The largest int is brought down to level 4 before one is
// added to it, so the sum cannot overflow.
TEST_F(CatalogueTest, CurrentValueStepsFromValToUpgradeMax) {
  struct Case {
    float val, upgradeMax;
    int upgradeCount, stored;
    bool generated;
    float expected;
  } cases[] = {
      {10, 20, 5, 0, true, 12},  // level 1 is already one step up
      {10, 20, 5, 2, true, 16},
      {10, 20, 5, 4, true, 20},  // the top level gives upgradeMax
      {10, 20, 5, 4, false, 10}, // not generated yet: no owner
      {10, 20, 0, 3, true, 10},  // no upgrades at all
      {30, 10, 4, 1, true, 20},  // properties may fall with the level
      // A saved level outside 0..upgradeCount - 1 is read as the nearest level, not extrapolated.
      {10, 20, 5, 1000, true, 20},
      {10, 20, 5, 2147483647, true, 20},
      {10, 20, 5, -3, true, 12},
  };
  auto* gun = Item("MG_Small");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.val << " " << c.upgradeMax << " " << c.upgradeCount << " " << c.stored);
    VehicleItemPropertyDefinition p;
    p.val = c.val;
    p.upgradeMax = c.upgradeMax;
    // Init alone does what Generate would do for the binding, so no template is needed. Left out,
    // the property has no owner and stays at val.
    if (c.generated) p.Init(gun);
    gun->upgradeCount = c.upgradeCount;
    gun->set_OwendUpgradeCount(c.stored);
    EXPECT_FLOAT_EQ(p.CurrentValue(), c.expected);
  }
}

// With upgradeCount 5 the levels run from 0 to 4, so 4 is the last value read unchanged and 5 the
// first one corrected. Bought units have -1 as their lowest value and no upper limit short of the
// int range.
TEST_F(CatalogueTest, SavedCountsOutsideTheirRangeReadCorrectedWithAWarning) {
  auto* gun = Item("MG_Small");
  gun->upgradeCount = 5;
  struct Case {
    const char* suffix;
    int stored, reads;
  } cases[] = {{"_OwnedCount", 7, 7},          {"_OwnedCount", -1, -1},   {"_OwnedCount", -5, -1},
               {"_OwnedCount", -2147483647 - 1, -1}, {"_UpgradeCount", 4, 4}, {"_UpgradeCount", 5, 4},
               {"_UpgradeCount", 1000, 4},     {"_UpgradeCount", -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.suffix << " " << c.stored);
    // Without this a warning from an earlier case could satisfy the check for the current one.
    log_->Clear();
    Prefs::SetInt(gun->SaveKey(c.suffix), c.stored);
    int read = std::string(c.suffix) == "_OwnedCount" ? gun->OwnedCount() : gun->OwendUpgradeCount();
    EXPECT_EQ(read, c.reads);
    // The warning must appear exactly when the value was corrected; a value in range has to stay
    // quiet.
    EXPECT_EQ(log_->Contains(Str("Saved value 'Buggy MG_Small", c.suffix, "' is ", c.stored)), read != c.stored);
    // The raw store still holds the bad number, so the correction is made afresh at each read.
    EXPECT_EQ(Prefs::GetInt(gun->SaveKey(c.suffix)), c.stored) << "reads write nothing";
  }
  // Read under another body's name (the shop's list of bodies does), the level keeps the same range.
  Prefs::SetInt(gun->SaveKeyOn("Tank", "_UpgradeCount"), 1000);
  // The Buggy is still selected, so the limit of 4 comes from the item and not from the body in
  // the key.
  EXPECT_EQ(gun->OwendUpgradeCountOn("Tank"), 4);
}

// The cost is multiplier x price x (level + 1): 1.5 x 100 x 2 = 300, and 1 x 3 x 3 = 9. The last
// two rows overflow float to plus and minus infinity, which must end at the int limits because
// converting infinity to int directly is undefined.
TEST_F(CatalogueTest, UpgradePriceIsSinglePrecisionRoundedHalfToEven) {
  struct Case {
    int price;
    float multiplier;
    int stored;
    int expected;
  } cases[] = {
      {100, 1.5f, 0, 150}, {100, 1.5f, 1, 300}, {5, 0.5f, 0, 2},  // 2.5 goes down to the even 2
      {7, 0.5f, 0, 4},                                          // 3.5 goes up to the even 4
      {25, 0.1f, 0, 2},  // 2.5 in single precision; a double product would be just above and give 3
      {3, 1.f, 2, 9},
      {2147483647, 3e38f, 0, 2147483647},  // an infinite product costs the most an int holds
      {-2147483647, 3e38f, 0, -2147483647 - 1},
  };
  auto* gun = Item("MG_Small");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.price << " x " << c.multiplier << " at " << c.stored);
    // Assigning the field directly skips the check made on loading, which is how a negative price
    // can be tried here.
    gun->price = c.price;
    gun->upgradePriceMultiplier = c.multiplier;
    gun->set_OwendUpgradeCount(c.stored);
    EXPECT_EQ(gun->UpgradePrice(), c.expected);
  }
}

// The shop takes `price`, and multiplier x price per level, out of the purse: a negative one in data would
// pay the player, so such a record does not load (the asset check lists it and the game does not start).
TEST_F(CatalogueTest, PricesBelowZeroAreRefusedNamingTheFileAndTheField) {
  // The price 4294967196 is 2^32 - 100, which would wrap to -100 in 32 bits, so it has to be
  // refused as out of range before the sign is looked at. Zero is allowed for both fields and
  // marks the border.
  struct Case {
    const char* type;
    const char* fields;
    const char* error;  // empty: it loads
  } cases[] = {
      {"VehicleWeaponDefinition", R"("price": -1)", "items/Cheap.json: /price: must not be negative, found -1"},
      {"VehicleSkillDefiniton", R"("price": 10, "upgradePriceMultiplier": -0.5)",
       "items/Cheap.json: /upgradePriceMultiplier: must not be negative, found -0.5"},
      {"VehicleBodyDefinition", R"("price": -500, "slots": [])", "items/Cheap.json: /price: must not be negative"},
      {"VehicleWeaponDefinition", R"("price": 4294967196)", "items/Cheap.json: /price: expected a whole number from"},
      {"VehicleWeaponDefinition", R"("price": 0, "upgradePriceMultiplier": 0)", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    const std::string text = Str(R"({"type": ")", c.type, R"(", "slotType": "Top", )", c.fields, "}");
    // The index of the case gives each record its own path in the store, while the third argument
    // of the load is the name that the error texts show.
    const std::string path = Str("items/Cheap", &c - cases);
    try {
      auto* item = dynamic_cast<VehicleItemDefinitionBase*>(AssetStore::Current().LoadFromText(path, text, "items/Cheap.json"));
      // Getting here means that the record loaded, which is a failure for a case that expects an
      // error.
      EXPECT_STREQ(c.error, "");
      ASSERT_NE(item, nullptr);
      EXPECT_EQ(item->price, 0);
    } catch (const AssetError& e) {
      // This catches a record refused although it should load. The search below would not, since
      // an empty text is found in any string.
      EXPECT_NE(*c.error, 0) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

// With five levels, saved level 3 is the last that can be raised. A count of 1 means that level 0
// is already the top, so even an owned item is not offered an upgrade.
TEST_F(CatalogueTest, UpgradeIsOfferedWhileOwnedAndBelowTheTopLevel) {
  struct Case {
    bool owned;
    int upgradeCount, stored;
    bool offered;
  } cases[] = {
      {true, 5, 0, true}, {true, 5, 3, true}, {true, 5, 4, false}, {false, 5, 0, false}, {true, 0, 0, false},
      {true, 1, 0, false},
  };
  auto* gun = Item("MG_Small");
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.owned << " " << c.upgradeCount << " " << c.stored);
    gun->set_Owned(c.owned);
    gun->upgradeCount = c.upgradeCount;
    gun->set_OwendUpgradeCount(c.stored);
    EXPECT_EQ(gun->CanUpgrade(), c.offered);
  }
}

// Both sides count from 0: the Tank needs level 1 and opens as soon as the unlocked level equals
// it. The gun is open without any such requirement being in its way.
TEST_F(CatalogueTest, ItemsUnlockWithTheLevelTheyName) {
  auto* tank = Item("Tank");  // unlockAtLevel 1
  EXPECT_TRUE(tank->IsLocked());
  CurrentGame::set_unlockedLevel(1);
  EXPECT_FALSE(tank->IsLocked());
  EXPECT_FALSE(Item("MG_Small")->IsLocked());
}

TEST_F(CatalogueTest, GenerateBindsOwnersAndInstantiatesUnderTheParent) {
  auto* buggy = Item<VehicleBodyDefinition>("Buggy");
  ASSERT_EQ(buggy->slots.size(), 2u);
  EXPECT_EQ(buggy->slots[0].slotType, VehicleSlotType::Wheel);
  EXPECT_EQ(buggy->slots[0].defaultItem->name(), "WheelBasic");
  EXPECT_FALSE(buggy->slots[1].defaultItem);

  buggy->set_OwendUpgradeCount(1);
  // The saved level is already 1, but without an owner the property cannot see it and gives its
  // base value.
  EXPECT_FLOAT_EQ(buggy->propertyDefinitions[0].CurrentValue(), 10);  // not generated yet

  auto* parent = new GameObject("Stand");
  parent->transform().set_position({100, 0, 0});
  GameObject* car = buggy->Generate(&parent->transform());
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->transform().parent(), &parent->transform());
  // The parent stands at x = 100. An unchanged local position shows that the template's own
  // placement is kept relative to the parent, not converted to keep a world position.
  EXPECT_EQ(car->transform().localPosition(), (Vector3{0, 0.5f, 0}));
  EXPECT_EQ(buggy->propertyDefinitions[0].owner(), buggy);
  // Saved level 1 counts as two steps of 2 above the base of 10.
  EXPECT_FLOAT_EQ(buggy->propertyDefinitions[0].CurrentValue(), 14);

  // Without a parent the object goes to the scene root.
  GameObject* loose = buggy->Generate(nullptr);
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->transform().parent(), nullptr);
}

TEST_F(CatalogueTest, GenerateWithoutATemplateReportsTheRecord) {
  auto* wheel = Item("WheelBasic");
  // The basic wheel's record has no template, so the call returns null and the error names the
  // asset path to look in.
  EXPECT_EQ(wheel->Generate(nullptr), nullptr);
  EXPECT_TRUE(log_->Contains("items/WheelBasic: itemTemplate is not set, nothing to generate"));
}

TEST_F(CatalogueTest, PropertiesArePushedByNameInOrderSkippingUnknownNames) {
  auto* buggy = Item<VehicleBodyDefinition>("Buggy");
  // Level 4 is the Buggy's top level, so the probe should receive the upgradeMax values.
  buggy->set_OwendUpgradeCount(4);
  GameObject* car = buggy->Generate(nullptr);
  auto* probe = car->GetComponent<PropertyProbe>();
  ASSERT_NE(probe, nullptr);
  buggy->PushProperties(probe);
  ASSERT_EQ(probe->calls.size(), 2u);  // "NoSuchSetter" is skipped silently
  EXPECT_EQ(probe->calls[0].first, "SetTopSpeed");
  EXPECT_FLOAT_EQ(probe->calls[0].second, 20);
  EXPECT_EQ(probe->calls[1].first, "SetTurbo");
  EXPECT_FLOAT_EQ(probe->calls[1].second, 2);
  // A skipped name is normal for a shared property list, so it must leave no error in the log.
  for (const LogEntry& e : log_->entries()) EXPECT_NE(e.level, LogLevel::Error) << e.message;
}

TEST_F(CatalogueTest, HeadquartersItemsGenerateWithoutOwnersAndPushTheirBaseValues) {
  auto* bunker = Item<HQItemDefinition>("Bunker");
  auto* anchor = new GameObject("Anchor");
  GameObject* made = bunker->Generate(&anchor->transform());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->transform().localPosition(), (Vector3{1, 2, 3}));
  // Unlike vehicle items, these are not bound when generated, so CurrentValue falls back to val,
  // and the probe receives the plain 4 below.
  EXPECT_EQ(bunker->propertyDefinitions[0].owner(), nullptr);
  auto* probe = made->GetComponent<PropertyProbe>();
  PushProperties(bunker->propertyDefinitions, probe);
  ASSERT_EQ(probe->calls.size(), 1u);
  EXPECT_FLOAT_EQ(probe->calls[0].second, 4);
}

}  // namespace
}  // namespace ih
