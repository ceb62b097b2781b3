// The autopilot's pick-up and level-up goals: in-process on the shipped level scene, and end to end
// through a headless run of the game whose log and saved money must agree.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "app/Autopilot.h"
#include "app/testing/AutopilotSceneTest.h"
#include "app/AutopilotPickups.h"
#include "enemies/CollectableSpawner.h"
#include "enemies/EnemyBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"
#include "engine/prefs/Prefs.h"
#include "engine/testing/GameProcess.h"
#include "engine/testing/ScratchDir.h"
#include "game/CurrentGame.h"
#include "game/Lazy.h"
#include "game/Level.h"
#include "vehicle/Health.h"
#include "vehicle/TemporaryUpgradeItem.h"
#include "vehicle/TemporaryUpgrades.h"
#include "vehicle/Vehicle.h"

namespace ih {
namespace {

namespace fs = std::filesystem;
using testing::RunGame;
using testing::RunResult;

// The test's name becomes part of the folder name, which keeps the saved data of different tests
// apart.
fs::path TempDir(const std::string& name) {
  return ih::testing::ScratchDir("autopilot-pickups-" + std::string(name));
}

class PickupsPilotTest : public AutopilotSceneTest {
 protected:
  void SetUp() override {
    // Where the kit lands is drawn: seeded, every run drives the same course.
    Random::InitState(1);
    AutopilotSceneTest::SetUp();
    ASSERT_TRUE(world->LoadSceneNow("Level"));
    pilot = InstallAutopilot(*world);
    Frames(2);
    ASSERT_TRUE(Lazy::playerVehicle);
    ASSERT_TRUE(Lazy::temporaryUpgrades);
    car = Lazy::playerVehicle.get();
    upgrades = Lazy::temporaryUpgrades.get();
  }
  // The level's enemies out of the way, so nothing but the pick-ups calls for the car.
  void ClearEnemies() {
    if (Level* level = Lazy::level.get()) {
      level->StopAllCoroutines();
      for (const Ref<EnemyBase>& e : level->enemies)
        if (e) Destroy(&e->gameObject());
    }
    Frames(1);
  }

  Autopilot* pilot = nullptr;
  Vehicle* car = nullptr;
  TemporaryUpgrades* upgrades = nullptr;
};

TEST_F(PickupsPilotTest, ALevelUpOfferIsAnsweredByTappingACardAndTheGameResumes) {
  Frames(60);
  // Exactly the amount asked for is enough. The offer opens within this call, which is why the
  // canvas and the time scale are checked before another frame runs.
  upgrades->GainXP(upgrades->RequiredXP());
  ASSERT_TRUE(upgrades->upgradesCanvas->activeSelf());
  ASSERT_EQ(Time::timeScale(), 0.f);
  // Game time stands still here, yet the ticks go on, so the autopilot has to act without relying
  // on scaled time. It gets 30 ticks to tap a card.
  for (int i = 0; i < 30 && upgrades->upgradesCanvas->activeSelf(); ++i) Frames(1);
  EXPECT_FALSE(upgrades->upgradesCanvas->activeSelf());
  EXPECT_TRUE(log.Contains("autopilot: goal upgrade card"));
  EXPECT_TRUE(log.Contains("upgrade taken: "));
  // The canvas closing is not the end of it: the time scale is given another 30 frames to return
  // to 1.
  Frames(30);
  EXPECT_EQ(Time::timeScale(), 1.f) << "the thumb went back to the stick";
}

TEST_F(PickupsPilotTest, TheCarFetchesCoinsNearbyAndAHurtCarFetchesARepairKit) {
  ClearEnemies();
  int money = CurrentGame::money();
  Vector3 at = car->transform().position();
  Vector3 ahead = car->transform().forward();
  Vector3 side = car->transform().right();
  // One coin lies to the right and one to the left, about 14.4 and 20.6 units away, so the car has
  // to steer for both and cannot collect them by driving straight on.
  for (Vector3 offset : {ahead * 12.f + side * 8.f, ahead * 18.f - side * 10.f}) {
    Collectable* coin = CollectableSpawner::Spawn(CollectableType::Gold);
    ASSERT_NE(coin, nullptr);
    coin->Appear(at + offset, 0.f, 0.f);
  }
  // Ends as soon as both coins are in, and gives up after 1200 ticks, which is 20 s of game time.
  // Each coin is worth 1.
  for (int i = 0; i < 60 * 20 && CurrentGame::money() < money + 2; ++i) Frames(1);
  EXPECT_EQ(CurrentGame::money(), money + 2);
  EXPECT_TRUE(log.Contains("autopilot: goal pick-up: gold"));

  Health* health = car->health();
  ASSERT_NE(health, nullptr);
  // From 30% of full energy the kit has to restore more than a fifth of the full amount, as the
  // check below wants strictly more than half.
  health->currentEnergy = health->fullEnergy * 0.3f;
  Collectable* kit = CollectableSpawner::Spawn(CollectableType::Repair);
  ASSERT_NE(kit, nullptr);
  kit->Appear();
  for (int i = 0; i < 60 * 20 && health->currentEnergy < health->fullEnergy * 0.5f; ++i) Frames(1);
  EXPECT_GT(health->currentEnergy, health->fullEnergy * 0.5f);
  EXPECT_TRUE(log.Contains("autopilot: goal pick-up: repair kit"));
}

// ---- the game itself -----------------------------------------------------------------------------

// Every level scene ends with its pick-up count; its level-ups must match the experience in it (10, then
// 20 more, then 30 more ...), each offer must be answered, and the saved money must have grown by
// exactly the gold of all the scenes together.
TEST(PickupsRun, AHeadlessLevelCollectsPickUpsLevelsUpAndSavesTheGold) {
  fs::path data = TempDir("level-run");
  ASSERT_TRUE(Prefs::Open(data.string()));
  const int startMoney = CurrentGame::money();
  Prefs::Close();
  // Without shopping: the menu between two levels would spend what the level paid.
  RunResult r = RunGame("--headless --autoplay-no-shop --scene Level --seconds 120 --seed 1 --data-dir " + data.string());
  ASSERT_EQ(r.code, 0) << r.out;
  const std::regex pickups(R"(^pick-ups: (\d+) gold, (\d+) experience)");
  int scenes = 0, gold = 0, xp = 0, levelUps = 0, taken = 0;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (line.rfind("level-up: upgrade level ", 0) == 0) {
      ++levelUps;
    } else if (line.rfind("upgrade taken: ", 0) == 0) {
      ++taken;
    } else if (std::regex_search(line, m, pickups)) {
      SCOPED_TRACE(Str("level scene ", scenes + 1));
      int sceneXp = std::stoi(m[2]), expected = 0;
      for (int need = 10, sum = 10; sum <= sceneXp; need += 10, sum += need) ++expected;
      EXPECT_EQ(levelUps, expected) << "for " << sceneXp << " experience";
      EXPECT_GE(taken, levelUps - 1) << "only an offer made just before the end may be left open";
      gold += std::stoi(m[1]);
      xp += sceneXp;
      levelUps = taken = 0;
      ++scenes;
    }
  }
  ASSERT_GE(scenes, 1) << r.out;
  EXPECT_GT(gold + xp, 0) << "something was picked up";
  ASSERT_TRUE(Prefs::Open(data.string()));
  EXPECT_EQ(CurrentGame::money(), startMoney + gold) << "nothing but coins pays in a level";
  Prefs::Close();
  std::printf("headless run: %d level scenes, %d gold, %d experience\n", scenes, gold, xp);
  fs::remove_all(data);
}

}  // namespace
}  // namespace ih
