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
#include "vehicle/Health.h"
#include "vehicle/JoystickBase.h"
#include "vehicle/Vehicle.h"

namespace ih {
namespace {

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
    if (!db) {
      ADD_FAILURE() << "the store has no file";
      return keys;
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT key FROM prefs", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) keys.insert(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return keys;
  }
  void ExpectNoErrors() {
    for (const LogEntry& e : log_->entries()) EXPECT_NE(e.level, LogLevel::Error) << e.message;
  }
};

TEST_F(ShippedContentTest, CatalogueIsComplete) {
  GameLibrary* library = GameLibrary::Instance();
  ASSERT_NE(library, nullptr);
  ASSERT_GE(library->vehicleBodyDefinitions.size(), 3u);
  ASSERT_GE(library->levels.size(), 1u);
  EXPECT_TRUE(library->vehicleBodyDefinitions[0]->free) << "the first body is what a fresh install drives";

  std::set<std::string> titlesWithIcons;
  for (const SpriteDataContainer& s : library->spriteDataContainers) {
    EXPECT_TRUE(s.sprite) << s.tag;
    titlesWithIcons.insert(s.tag);
  }
  EXPECT_TRUE(library->defaultSpriteData.sprite);

  std::vector<VehicleItemDefinitionBase*> items = Resources::LoadAll<VehicleItemDefinitionBase>("items");
  std::set<VehicleSlotType> slotTypes;
  std::set<std::string> names;
  for (VehicleItemDefinitionBase* item : items) {
    SCOPED_TRACE(item->assetPath());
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
    EXPECT_EQ(item->consumable, item->slotType == VehicleSlotType::Skill1 || item->slotType == VehicleSlotType::Skill2);
    if (!item->free) {
      EXPECT_GT(item->price, 0);
    }
    if (item->upgradeCount > 0) {
      EXPECT_GT(item->UpgradePrice(), 0) << "upgrades must cost something";
    }
  }
  for (int s = static_cast<int>(VehicleSlotType::Body); s <= static_cast<int>(VehicleSlotType::Skill2); ++s)
    EXPECT_TRUE(slotTypes.count(static_cast<VehicleSlotType>(s))) << "no item for slot " << s;

  for (const Ref<VehicleBodyDefinition>& body : library->vehicleBodyDefinitions) {
    SCOPED_TRACE(body->name());
    EXPECT_EQ(body->slotType, VehicleSlotType::Body);
    ASSERT_TRUE(body->itemTemplate);
    GameObject& t = *body->itemTemplate;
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
  Step(120);
  ASSERT_TRUE(Lazy::level);
  ASSERT_TRUE(Lazy::playerVehicle);
  Vehicle* car = Lazy::playerVehicle.get();
  EXPECT_EQ(car->gameObject().name(), "Buggy");
  EXPECT_TRUE(log_->Contains("player vehicle: Buggy"));
  EXPECT_EQ(Lazy::mainVcam->follow.get(), &car->transform());
  // It has settled on the level's ground rather than fallen through it.
  EXPECT_NEAR(car->transform().position().y, 0.f, 0.1f);
  EXPECT_FLOAT_EQ(Lazy::mainVcam->body()->cameraDistance, 20.f);
  // The keys written on purpose: the vibration switch re-applied, and the first load of a body saving
  // its default loadout. Reads create nothing.
  EXPECT_EQ(StoredKeys(), (std::set<std::string>{"Buggy_VehicleData", "vibrate"}));
  ExpectNoErrors();
}

TEST_F(ShippedContentTest, TutorialSceneDrivesTheFirstBodyWithoutALevel) {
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

}  // namespace
}  // namespace ih
