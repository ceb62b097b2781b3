// The autopilot plays the shipped tutorial to its end through the on-screen controls: the gates, the
// same gates in reverse gear, the turbo sprint and the final button that leads to the main menu.
#include <gtest/gtest.h>

#include <string>

#include "app/Autopilot.h"
#include "app/testing/AutopilotSceneTest.h"
#include "engine/core/Log.h"
#include "game/Lazy.h"
#include "game/Tutorial.h"
#include "game/TutorialWayPoint.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleJoystick.h"

namespace ih {
namespace {

// Runs the lesson in-process at a fixed 60 steps per second and judges it from outside. The
// fixture installs the autopilot before the scene loads and leaves the lesson enabled. The test
// then compares gate states around every tick, and afterwards checks the scene reached and the
// log.
class AutopilotTutorialTest : public AutopilotSceneTest {
 protected:
  void SetUp() override {
    AutopilotSceneTest::SetUp();
    pilot = InstallAutopilot(*world);
    ASSERT_TRUE(world->LoadSceneNow("Tutorial"));
  }

  Autopilot* pilot = nullptr;
};

TEST_F(AutopilotTutorialTest, PlaysTheLessonToItsEndAndLeavesForTheMainMenu) {
  std::vector<Ref<TutorialWayPoint>> gates = FindObjectsOfType<Tutorial>().front()->movementWayPoints;
  ASSERT_FALSE(gates.empty());
  int reversePasses = 0;
  bool heldTurbo = false;
  std::vector<bool> up(gates.size());
  // At most 7200 ticks, 120 seconds of game time, so a stuck lesson fails the scene check below
  // instead of hanging.
  for (int frame = 0; frame < 60 * 120 && world->activeScene().name == "Tutorial"; ++frame) {
    // Taken before the tick, so a gate that was up here and is down afterwards was switched off by
    // this very frame.
    for (size_t i = 0; i < gates.size(); ++i) up[i] = gates[i] && gates[i]->gameObject().activeSelf();
    world->Tick(1.f / 60.f);
    Vehicle* car = Lazy::playerVehicle.get();
    // The tick may have left the tutorial; skipping here keeps the unguarded gate accesses below
    // from touching a scene that is gone.
    if (!car || world->activeScene().name != "Tutorial") continue;
    for (size_t i = 0; i < gates.size(); ++i)
      if (up[i] && !gates[i]->gameObject().activeSelf() && gates[i]->useReverseGear) {
        EXPECT_EQ(car->joystick->gear(), -1) << "gate " << i + 1 << " of the second pass";
        ++reversePasses;
      }
    heldTurbo |= car->joystick->turbo > 0.f;
  }
  EXPECT_EQ(world->activeScene().name, "MainMenu");
  for (const char* message : {Tutorial::kMoveMessage, Tutorial::kReverseMessage, Tutorial::kTurboMessage,
                              Tutorial::kDoneMessage})
    EXPECT_EQ(log.Count(Str("tutorial: ", message)), 1) << message;
  EXPECT_EQ(reversePasses, static_cast<int>(gates.size())) << "every gate again, in reverse gear";
  EXPECT_TRUE(heldTurbo);
  EXPECT_TRUE(log.Contains("autopilot: goal tutorial: the final button")) << "it left by the final button";
}

}  // namespace
}  // namespace ih
