// The shipped levels and enemies: every level starts its waves cleanly, a level is won when a helper
// kills its enemies as they come (the progress file then unlocks the next one), and an idle car loses to
// them in the game executable itself.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "enemies/EnemyBase.h"
#include "enemies/RefNavAgent.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Environment.h"
#include "engine/testing/GameProcess.h"
#include "engine/testing/ScratchDir.h"
#include "engine/testing/WorldTest.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/CurrentGame.h"
#include "game/GameLibrary.h"
#include "game/Lazy.h"
#include "game/Level.h"
#include "game/Loading.h"
#include "ui/GameHud.h"
#include "vehicle/Health.h"
#include "vehicle/Vehicle.h"

namespace ih {
namespace {

namespace fs = std::filesystem;

constexpr const char* kConsentAnswered = "orvo-prepopup-accepted";

fs::path TempDir(const std::string& name) {
  return ih::testing::ScratchDir("enemies-content-" + std::string(name));
}

// An int straight from the progress file, as an outside tool would read it; -1 when absent.
int StoredInt(const fs::path& dir, const std::string& key) {
  sqlite3* db = nullptr;
  int value = -1;
  if (sqlite3_open_v2((dir / "prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ? AND kind = 'int'", -1, &st, nullptr) ==
        SQLITE_OK) {
      sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int(st, 0);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return value;
}

// The game as the headless runner plays it: the boot scene first (the service core survives it), then
// the Level scene, in frames of 1/60 s.
class ShippedLevelTest : public testing::WorldTest {
 protected:
  ShippedLevelTest() : WorldTest("enemies-content", fs::path(IH_SOURCE_DIR) / "assets", 1) {}
  void SetUp() override {
    WorldTest::SetUp();
    Prefs::SetInt(kConsentAnswered, 1);  // no consent popup pausing the run
  }
  void TearDown() override {
    WorldTest::TearDown();
    Loading::firstScene = "MainMenu";
  }

  void Boot(int level) {
    CurrentGame::set_selectedLevel(level);
    world_.reset();
    world_ = std::make_unique<World>();
    Loading::firstScene = "Level";
    ASSERT_TRUE(world_->LoadSceneNow("Boot"));
  }
  // Runs until `seconds` of frames have passed or `done` holds; `each` runs after every frame.
  void Run(float seconds, const std::function<bool()>& done, const std::function<void()>& each = {}) {
    for (int i = 0; i < int(seconds * 60.f); ++i) {
      world_->Tick(1.f / 60.f);
      if (each) each();
      if (done && done()) return;
    }
  }
  // Closes the store so the file holds everything, as at the end of a run.
  void Quit() {
    world_->SendApplicationQuit();
    world_.reset();
    Prefs::Close();
  }

  // The store's folder, which the tests read as an outside tool would.
  const fs::path& dir_ = dataDir();
};

// The test helper: a lethal hit on every enemy that has started (its health is routed then).
int KillStartedEnemies() {
  int n = 0;
  for (EnemyBase* e : FindObjectsOfType<EnemyBase>())
    if (e->health && e->state != EnemyState::Dead) {
      e->health->Hit(Vector3::zero(), e->health->currentEnergy + 1000.f);
      ++n;
    }
  return n;
}

TEST_F(ShippedLevelTest, EveryLevelStartsItsWavesWithoutErrors) {
  Boot(0);
  GameLibrary* library = GameLibrary::Instance();
  ASSERT_NE(library, nullptr);
  int count = static_cast<int>(library->levels.size());
  EXPECT_GE(count, 10);
  world_.reset();
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(i + 1);
    log_->Clear();
    Boot(i);
    Run(6.f, [] { return Lazy::level && !Lazy::level->enemies.empty(); });
    ASSERT_TRUE(Lazy::level);
    EXPECT_FALSE(Lazy::level->enemies.empty()) << "the first wave spawned";
    EXPECT_TRUE(log_->Contains("wave 1 of "));
    Run(1.f, nullptr);
    for (const LogEntry& e : log_->entries()) EXPECT_NE(e.level, LogLevel::Error) << e.message;
    // Its own look, and props that play exactly as the blocks they are drawn on: each obstacle's only
    // collider is the box that was carved, and the scenery past the fence has none at all.
    Environment* look = Environment::Current();
    ASSERT_NE(look, nullptr);
    EXPECT_TRUE(look->transform().IsChildOf(&Lazy::level->transform()));
    int carved = 0;
    for (NavObstacleGenerator* g : FindObjectsOfType<NavObstacleGenerator>()) {
      // (A level whose ground repeats around the car repeats its props too; only the first set carves.)
      carved += g->refNavObstacle ? 1 : 0;
      std::vector<Collider*> colliders = g->GetComponentsInChildren<Collider>(true);
      ASSERT_EQ(colliders.size(), 1u) << g->gameObject().name();
      EXPECT_EQ(&colliders[0]->gameObject(), &g->gameObject()) << g->gameObject().name();
    }
    EXPECT_GE(carved, 8);
    if (Transform* outskirts = Lazy::level->transform().Find("Outskirts")) {
      EXPECT_TRUE(outskirts->GetComponentsInChildren<Collider>(true).empty());
      EXPECT_TRUE(outskirts->GetComponentsInChildren<NavObstacleGenerator>(true).empty());
    }
    world_.reset();
  }
}

TEST_F(ShippedLevelTest, KillingEveryEnemyWinsTheFirstLevelAndUnlocksTheSecond) {
  Boot(0);
  int killed = 0;
  Run(120.f, [&] { return log_->Contains("level 1: won"); }, [&] { killed += KillStartedEnemies(); });
  EXPECT_TRUE(log_->Contains("level 1: won"));
  EXPECT_FALSE(log_->Contains("level 1: lost"));
  EXPECT_TRUE(log_->Contains("Level_Success_1"));
  EXPECT_GT(killed, 10);
  EXPECT_GT(CurrentGame::money(), 0) << "the car picked up some of the drops";
  ASSERT_TRUE(Lazy::gameHud);
  GameHud* hud = Lazy::gameHud.get();
  ASSERT_TRUE(hud->waveTitle && hud->waveProgressImage && hud->playerHealthImage && hud->gameOverObject);
  EXPECT_EQ(hud->waveTitle->text(), "WAVE 3");
  EXPECT_FLOAT_EQ(hud->waveProgressImage->fillAmount, 1.f);
  Run(5.f, nullptr);
  Transform& panel = hud->gameOverObject->transform();
  ASSERT_EQ(panel.childCount(), 3);
  EXPECT_TRUE(panel.GetChild(0)->gameObject().activeSelf()) << "the frame with its button";
  EXPECT_TRUE(panel.GetChild(1)->gameObject().activeSelf()) << "the win";
  EXPECT_FALSE(panel.GetChild(2)->gameObject().activeSelf());
  Quit();
  EXPECT_EQ(StoredInt(dir_, CurrentGame::kUnlockedLevelKey), 1);
}

// The game executable itself, with the car left standing: the enemies win.
TEST(ShippedLevelRun, AnIdleCarIsLostToTheEnemies) {
  if (!testing::GameIsBuilt()) GTEST_SKIP() << "the game executable is not built";
  fs::path dir = TempDir("idle-run");
  Log::SetConsole(false);
  ASSERT_TRUE(Prefs::Open(dir.string()));
  Prefs::SetInt(kConsentAnswered, 1);
  Prefs::Close();
  const auto [code, out] = testing::RunGame("--headless --scene Level --seconds 120 --seed 1 --data-dir " + dir.string());
  ASSERT_EQ(code, 0) << out;
  if (std::getenv("IH_TEST_LOG")) std::fputs(out.c_str(), stdout);
  EXPECT_NE(out.find("wave 1 of "), std::string::npos) << out;
  EXPECT_NE(out.find("level 1: lost"), std::string::npos) << out;
  EXPECT_NE(out.find("Level_Failed_1"), std::string::npos) << out;
  EXPECT_EQ(out.find("level 1: won"), std::string::npos) << out;
  EXPECT_EQ(StoredInt(dir, CurrentGame::kUnlockedLevelKey), -1) << "a loss unlocks nothing";
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ih
