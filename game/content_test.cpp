// The shipped catalogue and scenes: complete, consistent, and a level scene runs from a fresh store.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <set>

#include "enemies/EnemyBase.h"
#include "engine/assets/Resources.h"
#include "engine/camerarig/CameraBrain.h"
#include "engine/camerarig/FramingBody.h"
#include "engine/camerarig/VirtualCamera.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/PostProcess.h"
#include "engine/render/Renderer.h"
#include "game/CurrentGame.h"
#include "game/GameLibrary.h"
#include "game/GameManager.h"
#include "game/Lazy.h"
#include "game/Level.h"
#include "game/Tutorial.h"
#include "game/VehicleItemDefinition.h"
#include "game/testing/GameTest.h"
#include "ui/GameHud.h"
#include "ui/TopBarMenu.h"
#include "engine/math/Random.h"
#include "engine/reflect/Json.h"
#include "engine/reflect/TypeRegistry.h"
#include "vehicle/Health.h"
#include "vehicle/JoystickBase.h"
#include "vehicle/TemporaryUpgradeItem.h"
#include "vehicle/TemporaryUpgrades.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleJoystick.h"

namespace ih {
namespace {

// Points resource loading at the assets folder of the source tree, so the definitions and scenes
// under test are the ones kept there. The root is set after GameTest::SetUp, so it replaces a root
// the base may have chosen.
class ShippedContentTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Resources::SetRoot(std::filesystem::path(IH_SOURCE_DIR) / "assets");
  }
  // Every key in the store, after committing what the frames wrote.
  std::set<std::string> StoredKeys() {
    Prefs::Save();
    std::set<std::string> keys;
    sqlite3* db = Prefs::nativeHandle();
    // A missing handle is reported without ASSERT, because gtest's fatal macros return void and
    // cannot be used in a function that returns a set. The caller then compares against an empty
    // set.
    if (!db) {
      ADD_FAILURE() << "the store has no file";
      return keys;
    }
    // If the query cannot be prepared, st stays null. Stepping a null statement does not return
    // SQLITE_ROW, so the loop is skipped, and finalize accepts null.
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT key FROM prefs", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) keys.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return keys;
  }
  // Uses EXPECT per entry, so one run prints the text of all logged errors instead of stopping at
  // the first.
  void ExpectNoErrors() {
    for (const LogEntry& e : log_->entries()) EXPECT_NE(e.level, LogLevel::Error) << e.message;
  }
};

TEST_F(ShippedContentTest, CatalogueIsComplete) {
  GameLibrary* library = GameLibrary::Instance();
  ASSERT_NE(library, nullptr);
  // Fatal, because the code below indexes the first body. Three bodies also make index 2, which
  // the tutorial test selects, a real choice that the tutorial has to override.
  ASSERT_GE(library->vehicleBodyDefinitions.size(), 3u);
  ASSERT_GE(library->levels.size(), 1u);
  EXPECT_TRUE(library->vehicleBodyDefinitions[0]->free) << "the first body is what a fresh install drives";

  // Icons are found by matching a property's title to a sprite tag. The tags are collected first
  // and the titles of the items are looked up in them further down.
  std::set<std::string> titlesWithIcons;
  for (const SpriteDataContainer& s : library->spriteDataContainers) {
    EXPECT_TRUE(s.sprite) << s.tag;
    titlesWithIcons.insert(s.tag);
  }
  EXPECT_TRUE(library->defaultSpriteData.sprite);

  // Loaded by folder rather than through the library, so an item that no body lists in a slot is
  // checked as well.
  std::vector<VehicleItemDefinitionBase*> items = Resources::LoadAll<VehicleItemDefinitionBase>("items");
  std::set<VehicleSlotType> slotTypes;
  std::set<std::string> names;
  for (VehicleItemDefinitionBase* item : items) {
    SCOPED_TRACE(item->assetPath());
    // insert() returns false in its second member when the name is already in the set, which is
    // how a duplicate shows up.
    EXPECT_TRUE(names.insert(item->name()).second) << "asset names are save keys and must be unique";
    slotTypes.insert(item->slotType);
    EXPECT_FALSE(item->title.empty());
    EXPECT_TRUE(item->icon);
    EXPECT_FALSE(item->propertyDefinitions.empty());
    for (const VehicleItemPropertyDefinition& p : item->propertyDefinitions) {
      EXPECT_FALSE(p.methodName.empty()) << p.title;
      EXPECT_TRUE(titlesWithIcons.count(p.title)) << p.title << " has no icon";
      EXPECT_GT(p.max, 0.f) << p.title;
    }
    // Compares two booleans, so it works in both directions: a skill item must be consumable, and
    // an item for another slot must not be.
    EXPECT_EQ(item->consumable, item->slotType == VehicleSlotType::Skill1 || item->slotType == VehicleSlotType::Skill2);
    if (!item->free) {
      EXPECT_GT(item->price, 0);
    }
    if (item->upgradeCount > 0) {
      EXPECT_GT(item->UpgradePrice(), 0) << "upgrades must cost something";
    }
  }
  // Walks the enum by number from Body to Skill2. A slot type added between the two is covered
  // without a change here, and fails until an item exists for it.
  for (int s = static_cast<int>(VehicleSlotType::Body); s <= static_cast<int>(VehicleSlotType::Skill2); ++s)
    EXPECT_TRUE(slotTypes.count(static_cast<VehicleSlotType>(s))) << "no item for slot " << s;

  for (const Ref<VehicleBodyDefinition>& body : library->vehicleBodyDefinitions) {
    SCOPED_TRACE(body->name());
    EXPECT_EQ(body->slotType, VehicleSlotType::Body);
    // Fatal because the template is dereferenced on the next line.
    ASSERT_TRUE(body->itemTemplate);
    GameObject& t = *body->itemTemplate;
    // The scene tests below recognise a vehicle by its game object's name, so that name has to
    // equal the definition's.
    EXPECT_EQ(t.name(), body->name());
    EXPECT_EQ(t.tag(), "Player");
    EXPECT_NE(t.GetComponent<Vehicle>(), nullptr);
    EXPECT_NE(t.GetComponent<Health>(), nullptr);
    EXPECT_NE(t.GetComponent<Rigidbody>(), nullptr);
    EXPECT_NE(t.GetComponent<BoxCollider>(), nullptr);
    EXPECT_FALSE(t.GetComponentsInChildren<MeshRenderer>(true).empty());
    for (const VehicleSlotsDefinition& slot : body->slots) {
      EXPECT_FALSE(slot.items.empty());
      for (const Ref<VehicleItemDefinitionBase>& item : slot.items) EXPECT_EQ(item->slotType, slot.slotType);
      // A slot may go without a default. If it has one, the same object must appear in slot.items,
      // since that list is what a reload can choose from.
      if (slot.defaultItem) {
        bool listed = false;
        for (const Ref<VehicleItemDefinitionBase>& item : slot.items) listed |= item == slot.defaultItem;
        EXPECT_TRUE(listed) << slot.defaultItem->name() << " would drop out of the loadout after a reload";
      }
    }
  }
  for (const Ref<Level>& level : library->levels) EXPECT_TRUE(level);
  ExpectNoErrors();
}

TEST_F(ShippedContentTest, ScenesCarryWhatTheGameManagerNeeds) {
  struct Case {
    const char* scene;
    bool controls;
    bool tutorial;
  } cases[] = {{"MainMenu", false, false}, {"Level", true, false}, {"Tutorial", true, true}};
  // The scenes are loaded one after another into the same world, so finding exactly one manager
  // also shows that the previous scene's manager is gone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    ASSERT_TRUE(world().LoadSceneNow(c.scene));
    std::vector<GameManager*> managers = FindObjectsOfType<GameManager>();
    ASSERT_EQ(managers.size(), 1u);
    GameManager* gm = managers[0];
    EXPECT_EQ(Lazy::gameManager.get(), gm);
    EXPECT_EQ(static_cast<bool>(gm->gameJoystick), c.controls);
    if (c.controls) {
      EXPECT_TRUE(gm->gameJoystick->buttons);
    }
    EXPECT_EQ(FindObjectsOfType<JoystickBase>().size(), c.controls ? 1u : 0u);
    EXPECT_EQ(static_cast<bool>(gm->tutorial), c.tutorial);
    EXPECT_EQ(Tutorial::IsActive, c.tutorial);
    // Fatal because the pointer is used on the next line; the same goes for the volume and the
    // camera below.
    ASSERT_TRUE(gm->vCam);
    EXPECT_NE(gm->vCam->body(), nullptr);
    ASSERT_TRUE(gm->PostProcessVolume);
    EXPECT_NE(gm->PostProcessVolume->profile->TryGetSettings<Bloom>(), nullptr);
    Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    EXPECT_NE(camera->GetComponent<CameraBrain>(), nullptr);
    EXPECT_NE(Light::Main(), nullptr);
  }
  ExpectNoErrors();
}

TEST_F(ShippedContentTest, LevelSceneFromAFreshStoreMakesTheFirstBodyAndSavesOnlyItsLoadout) {
  ASSERT_TRUE(world().LoadSceneNow("Level"));
  // 120 frames are two seconds at 60 frames a second, enough for the vehicle to be made in the
  // first frame and then come to rest.
  Step(120);
  ASSERT_TRUE(Lazy::level);
  ASSERT_TRUE(Lazy::playerVehicle);
  Vehicle* car = Lazy::playerVehicle.get();
  EXPECT_EQ(car->gameObject().name(), "Buggy");
  EXPECT_TRUE(log_->Contains("player vehicle: Buggy"));
  EXPECT_EQ(Lazy::mainVcam->follow.get(), &car->transform());
  // It has settled on the level's ground rather than fallen through it.
  EXPECT_NEAR(car->transform().position().y, 0.f, 0.1f);
  // 20 is the distance for a vehicle at standstill, so this also confirms that the car is no
  // longer moving.
  EXPECT_FLOAT_EQ(Lazy::mainVcam->body()->cameraDistance, 20.f);
  // The keys written on purpose: the vibration switch re-applied, and the first load of a body saving
  // its default loadout. Reads create nothing.
  EXPECT_EQ(StoredKeys(), (std::set<std::string>{"Buggy_VehicleData", "vibrate"}));
  ExpectNoErrors();
}

TEST_F(ShippedContentTest, TutorialSceneDrivesTheFirstBodyWithoutALevel) {
  // Selects the third body before loading. The vehicle is made from the selection in the first
  // frame, so getting the first body shows that the tutorial ignores the saved choice.
  CurrentGame::set_selectedVehicleIndex(2);
  ASSERT_TRUE(world().LoadSceneNow("Tutorial"));
  Step(30);
  EXPECT_TRUE(FindObjectsOfType<Level>().empty());
  ASSERT_TRUE(Lazy::playerVehicle);
  EXPECT_EQ(Lazy::playerVehicle->gameObject().name(), "Buggy");
  EXPECT_NEAR(Lazy::playerVehicle->transform().position().y, 0.f, 0.1f);
  ExpectNoErrors();
}

TEST_F(ShippedContentTest, MainMenuShowsMoneyChangesOnItsTopBar) {
  ASSERT_TRUE(world().LoadSceneNow("MainMenu"));
  Step(2);
  // The shop's bodies stand on their stands; none of them is driven.
  EXPECT_FALSE(Lazy::playerVehicle);
  for (Vehicle* v : FindObjectsOfType<Vehicle>()) EXPECT_FALSE(v->isPlayer()) << v->gameObject().name();
  ASSERT_TRUE(TopBarMenu::Instance);
  CurrentGame::set_money(CurrentGame::money() + 1000);
  EXPECT_EQ(TopBarMenu::Instance->goldText->text(), "1100");
  ExpectNoErrors();
}

// What the shop sells and the level-up cards offer must change play. The shop raises every property of an
// item it upgrades and pushes the value into the item by name as the car is built; a card calls the same
// name with "Temp" on the built car. Either reaching nothing, or something a later part of the build
// writes over, is money or a pick spent on nothing.
class ShippedUpgradesTest : public ShippedContentTest {
 protected:
  struct Offer {
    VehicleItemDefinitionBase* item;
    int body;  // the index of a body that carries it
  };

  // Every body with itself, every other shipped item with the first body that lists it.
  std::vector<Offer> Offers() {
    std::vector<Offer> out;
    GameLibrary* library = GameLibrary::Instance();
    for (size_t b = 0; b < library->vehicleBodyDefinitions.size(); ++b)
      out.push_back({library->vehicleBodyDefinitions[b].get(), static_cast<int>(b)});
    for (VehicleItemDefinitionBase* item : Resources::LoadAll<VehicleItemDefinitionBase>("items")) {
      if (item->slotType == VehicleSlotType::Body) continue;
      int carrier = -1;
      for (size_t b = 0; b < library->vehicleBodyDefinitions.size() && carrier < 0; ++b)
        for (const VehicleSlotsDefinition& slot : library->vehicleBodyDefinitions[b]->slots)
          for (const Ref<VehicleItemDefinitionBase>& listed : slot.items)
            if (listed.get() == item) carrier = static_cast<int>(b);
      EXPECT_GE(carrier, 0) << item->name() << " is sold for no body";
      if (carrier >= 0) out.push_back({item, carrier});
    }
    return out;
  }

  // The level scene with `offer` on its car, built from the saved loadout as a level builds it, after the
  // first frame. Seeded alike, so two builds differ only by what the test changed.
  Vehicle* Build(const Offer& offer) {
    CurrentGame::set_selectedVehicleIndex(offer.body);
    // A level drives only a body the player owns.
    GameLibrary::Instance()->vehicleBodyDefinitions[static_cast<size_t>(offer.body)]->set_Owned(true);
    if (offer.item->slotType != VehicleSlotType::Body) {
      if (!Load()) return nullptr;
      Lazy::playerVehicle->AddItemToSlot(offer.item->slotType, offer.item);
    }
    return Load();
  }
  Vehicle* Load() {
    Random::InitState(5);
    EXPECT_TRUE(world().LoadSceneNow("Level"));
    Step();
    EXPECT_TRUE(Lazy::playerVehicle);
    return Lazy::playerVehicle.get();
  }

  // Every number the registry knows of the car, its items and wheels, and the skill buttons (which take
  // a skill's duration and cooldown): by object path, component and field. References and placements
  // are left out; they carry no tuning.
  static std::map<std::string, std::string> PlayState(Vehicle* car) {
    std::map<std::string, std::string> state;
    std::vector<Component*> components;
    for (Component* c : car->GetComponentsInChildren<Component>(true)) components.push_back(c);
    if (auto* controls = dynamic_cast<VehicleJoystick*>(car->joystick.get()))
      for (const Ref<JoystickSkillButton>& b : controls->skillButtons)
        if (b) components.push_back(b.get());
    for (Component* c : components) {
      if (dynamic_cast<Transform*>(c)) continue;
      const TypeInfo* type = TypeOfObject(c);
      if (!type) continue;
      std::string where;
      for (Transform* t = &c->transform(); t; t = t->parent()) where = t->gameObject().name() + "/" + where;
      for (const FieldInfo* f : type->AllFields()) {
        const ValueOps* ops = f->ops;
        if (ops->kind == ValueKind::Ref || (ops->element && ops->element->kind == ValueKind::Ref)) continue;
        Json value;
        ops->write(f->address(static_cast<Object*>(c)), value);
        state[where + type->name + "." + f->name] = value.dump();
      }
    }
    return state;
  }
  static std::string Differences(const std::map<std::string, std::string>& a,
                                 const std::map<std::string, std::string>& b) {
    std::string out;
    for (const auto& [k, v] : a)
      if (auto it = b.find(k); it != b.end() && it->second != v) out += " " + k + ": " + v + " -> " + it->second;
    return out;
  }
};

TEST_F(ShippedUpgradesTest, EveryPropertyTheShopRaisesChangesTheBuiltCar) {
  for (const Offer& offer : Offers()) {
    for (VehicleItemPropertyDefinition& p : offer.item->propertyDefinitions) {
      SCOPED_TRACE(offer.item->name() + " \"" + p.title + "\" (" + p.methodName + ")");
      // The value reaches the car whatever the upgrade level: here one build at the bottom value and one
      // at the top (or another value, for a property that is the same at every level).
      const float val = p.val, upgradeMax = p.upgradeMax;
      std::map<std::string, std::string> at[2];
      const float values[2] = {val, upgradeMax != val ? upgradeMax : val * 2.f + 1.f};
      for (int i = 0; i < 2; ++i) {
        p.val = p.upgradeMax = values[i];
        Vehicle* car = Build(offer);
        ASSERT_NE(car, nullptr);
        at[i] = PlayState(car);
      }
      p.val = val;
      p.upgradeMax = upgradeMax;
      EXPECT_NE(at[0], at[1]) << "sells nothing: no number of the built car follows it";
    }
  }
  ExpectNoErrors();
}

TEST_F(ShippedUpgradesTest, EveryPropertyACardOffersChangesTheCarItIsTakenOn) {
  for (const Offer& offer : Offers()) {
    const auto& properties = offer.item->propertyDefinitions;
    for (size_t i = 0; i < properties.size(); ++i) {
      if (!properties[i].upgradable) continue;
      SCOPED_TRACE(offer.item->name() + " \"" + properties[i].title + "\" (" + properties[i].methodName + "Temp)");
      Vehicle* car = Build(offer);
      ASSERT_NE(car, nullptr);
      ASSERT_TRUE(Lazy::temporaryUpgrades);
      ASSERT_FALSE(Lazy::temporaryUpgrades->temporaryUpgradeItems.empty());
      TemporaryUpgradeItem* card = Lazy::temporaryUpgrades->temporaryUpgradeItems[0].get();
      UpgradableItem offered;
      offered.isVehicleBody = offer.item->slotType == VehicleSlotType::Body;
      offered.definition = offer.item;
      offered.propertyIndex = static_cast<int>(i);
      card->Init(offered);
      card->percent = TemporaryUpgradeItem::kMinPercent;  // the smallest raise a card draws must show too
      std::map<std::string, std::string> before = PlayState(car);
      card->OnClick();
      std::map<std::string, std::string> after = PlayState(car);
      EXPECT_NE(before, after) << "the card does nothing";
    }
  }
  ExpectNoErrors();
}

}  // namespace
}  // namespace ih
