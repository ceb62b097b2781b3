// The autopilot between levels, in-process from the boot scene: through the consent popup into the
// menu, Play on the highest open level, back from the result panel, and on to the next level.
#include <gtest/gtest.h>

#include <string>

#include "app/Autopilot.h"
#include "app/testing/AutopilotSceneTest.h"
#include "game/CurrentGame.h"
#include "game/Lazy.h"
#include "ui/GameHud.h"

namespace ih {
namespace {

class AutopilotMenusTest : public AutopilotSceneTest {
 protected:
  void SetUp() override {
    AutopilotSceneTest::SetUp();
    InstallAutopilot(*world);
  }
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
