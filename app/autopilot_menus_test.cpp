// The autopilot between levels, in-process from the boot scene: through the consent popup into the
// menu, Play on the highest open level, back from the result panel, and on to the next level.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Autopilot.h"
#include "engine/assets/Resources.h"
#include "engine/core/DataDir.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/testing/ScratchDir.h"
#include "engine/ui/Input.h"
#include "game/CurrentGame.h"
#include "game/Lazy.h"
#include "ui/GameHud.h"

namespace ih {
namespace {

namespace fs = std::filesystem;

class AutopilotMenusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetConsole(false);
    dir = ih::testing::ScratchDir("autopilot-menus");
    DataDir::Set(dir.string());
    ASSERT_TRUE(Prefs::Open(dir.string()));
    Resources::SetRoot(fs::path(IH_SOURCE_DIR) / "assets");
    Input::Reset();
    world = std::make_unique<World>();
    InstallAutopilot(*world);
  }
  void TearDown() override {
    world.reset();
    Prefs::Close();
    DataDir::Set("");
    Input::Reset();
    Time::set_timeScale(1.f);
    fs::remove_all(dir);
  }
  // Steps until the scene is active, at most `seconds`; returns the seconds it took.
  float RunUntilScene(const std::string& scene, float seconds) {
    float t = 0.f;
    while (world->activeScene().name != scene && t < seconds) {
      world->Tick(1.f / 60.f);
      t += 1.f / 60.f;
    }
    EXPECT_EQ(world->activeScene().name, scene) << "after " << t << " s";
    return t;
  }

  LogCapture log;
  fs::path dir;
  std::unique_ptr<World> world;
};

TEST_F(AutopilotMenusTest, PlaysTheHighestOpenLevelComesBackFromTheResultAndGoesOn) {
  ASSERT_TRUE(world->LoadSceneNow("Boot"));
  RunUntilScene("Level", 20.f);
  EXPECT_EQ(log.Count("autopilot: goal menu: Play level 1"), 1);
  EXPECT_EQ(CurrentGame::selectedLevel(), 0);

  // How the level is won is not this test's business.
  world->Tick(1.f / 60.f);
  ASSERT_TRUE(Lazy::gameHud);
  Lazy::gameHud->GameOver(true);
  float waited = RunUntilScene("MainMenu", 10.f);
  EXPECT_GT(waited, GameHud::kResultFrameDelay + GameHud::kResultScaleSeconds) << "not before the panel takes touches";
  EXPECT_EQ(log.Count("autopilot: goal result: back to the menu"), 1);
  EXPECT_EQ(CurrentGame::unlockedLevel(), 1);

  RunUntilScene("Level", 10.f);
  EXPECT_EQ(CurrentGame::selectedLevel(), 1);
  EXPECT_EQ(log.Count("autopilot: goal menu: level 2"), 1) << "it picked the new level first";
  EXPECT_EQ(log.Count("autopilot: goal menu: Play level 2"), 1);
}

}  // namespace
}  // namespace ih
