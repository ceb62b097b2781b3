// The autopilot drives through touches only: in-process on the shipped tutorial scene (a flat ground,
// the on-screen controls, the player's car), and end to end through the game's own command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "app/Autopilot.h"
#include "app/testing/AutopilotSceneTest.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/testing/GameProcess.h"
#include "engine/testing/ScratchDir.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/Lazy.h"
#include "game/Tutorial.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleJoystick.h"

namespace ih {
namespace {

namespace fs = std::filesystem;
using testing::RunGame;
using testing::RunResult;

fs::path TempDir(const std::string& name) {
  return ih::testing::ScratchDir("autopilot-" + std::string(name));
}

class AutopilotTest : public AutopilotSceneTest {
 protected:
  void SetUp() override {
    AutopilotSceneTest::SetUp();
    ASSERT_TRUE(world->LoadSceneNow("Tutorial"));
    // The scene is flat ground with the controls and a car; its lesson would take the controls away.
    for (Tutorial* lesson : FindObjectsOfType<Tutorial>()) lesson->set_enabled(false);
    pilot = InstallAutopilot(*world);
    Frames(2);
    ASSERT_TRUE(Lazy::playerVehicle);
    car = Lazy::playerVehicle.get();
  }
  Vector3 Position() const { return car->transform().position(); }

  Autopilot* pilot = nullptr;
  Vehicle* car = nullptr;
};

TEST_F(AutopilotTest, DrivesTheCarRoundItsWaypointsByTouch) {
  auto* controls = dynamic_cast<VehicleJoystick*>(car->joystick.get());
  ASSERT_NE(controls, nullptr);
  float travelled = 0.f;
  Vector3 last = Position();
  bool touched = false;
  for (int i = 0; i < 60 * 20; ++i) {
    Frames(1);
    travelled += (Position() - last).magnitude();
    last = Position();
    touched |= controls->Direction().sqrMagnitude() > 0.5f;
  }
  EXPECT_TRUE(touched) << "the stick moved under the thumb";
  EXPECT_FALSE(car->VehicleBreak()) << "the touch let the brake go";
  EXPECT_GT(travelled, 150.f);
  // It went from waypoint to waypoint and told the log where it was every few seconds.
  EXPECT_GE(log.Count("autopilot: goal waypoint 3") + log.Count("autopilot: goal waypoint 4"), 1);
  int lines = 0;
  for (const LogEntry& e : log.entries()) lines += e.message.rfind("autopilot: t ", 0) == 0;
  EXPECT_GE(lines, 6);
  EXPECT_GT(Vector3::Angle(car->transform().up(), Vector3::up()) , -1.f);
  EXPECT_LT(Vector3::Angle(car->transform().up(), Vector3::up()), 20.f) << "still on its wheels";
}

TEST_F(AutopilotTest, BacksOutWhenPinnedAgainstAWall) {
  // A wall right across the way to the first waypoint.
  Frames(1);
  Vector3 p = Position();
  Vector3 ahead = car->transform().forward();
  auto* wall = new GameObject("Wall");
  wall->transform().set_position(p + ahead * 4.f + Vector3{0, 1.5f, 0});
  wall->transform().set_rotation(car->transform().rotation());
  wall->AddComponent<BoxCollider>()->size = {30, 3, 1};
  for (int i = 0; i < 60 * 10 && pilot->hands().unpins() == 0; ++i) Frames(1);
  ASSERT_GE(pilot->hands().unpins(), 1) << "it noticed it was going nowhere";
  EXPECT_TRUE(log.Contains("backing out"));
  int backing = 0;
  for (int i = 0; i < 60 && !backing; ++i) {
    Frames(1);
    if (car->joystick->gear() == -1 && Vector3::Dot(car->rBody->velocity(), car->transform().forward()) < -0.5f)
      backing = i;
  }
  EXPECT_GT(backing, 0) << "it reversed away";
  // Then it finds its way round the wall to the far side, where its waypoint is.
  float beyond = 0.f;
  for (int i = 0; i < 60 * 20 && beyond < 8.f; ++i) {
    Frames(1);
    beyond = std::max(beyond, Vector3::Dot(Position() - p, ahead));
  }
  EXPECT_GT(beyond, 8.f);
  if (HasFailure())
    for (const LogEntry& e : log.entries())
      if (e.message.rfind("autopilot", 0) == 0) printf("%s\n", e.message.c_str());
}

// A goal that always wants a tap on one button.
class TapGoal : public AutopilotGoal {
 public:
  TapGoal(int priority, RectTransform* button) : priority_(priority), button_(button) {}
  int priority() const override { return priority_; }
  bool Plan(const AutopilotView&, AutopilotIntent& intent) override {
    intent.kind = AutopilotIntent::Kind::Tap;
    intent.button = button_;
    intent.label = "test tap";
    return true;
  }

 private:
  int priority_;
  RectTransform* button_;
};

TEST_F(AutopilotTest, TheMostUrgentGoalGetsTheThumbs) {
  auto* controls = dynamic_cast<VehicleJoystick*>(car->joystick.get());
  auto* turbo = dynamic_cast<RectTransform*>(controls->turboProgress->transform().parent());
  ASSERT_NE(turbo, nullptr);
  // Below the waypoints: never chosen while there is driving to do.
  pilot->planner().Add(std::make_unique<TapGoal>(WaypointGoal::kPriority - 1, turbo));
  Frames(60);
  EXPECT_FALSE(log.Contains("autopilot: goal test tap"));
  // Above them: the stick is let go and the button is tapped, down one frame and up the next.
  pilot->planner().Add(std::make_unique<TapGoal>(WaypointGoal::kPriority + 1, turbo));
  bool down = false, up = false;
  for (int i = 0; i < 10; ++i) {
    Frames(1);
    if (controls->turbo > 0.f) down = true;
    if (down && controls->turbo == 0.f) up = true;
  }
  EXPECT_TRUE(log.Contains("autopilot: goal test tap"));
  EXPECT_TRUE(down && up);
  EXPECT_EQ(controls->Direction(), Vector2::zero()) << "the thumb left the stick";
}

// ---- the game itself -----------------------------------------------------------------------------

TEST(AutoplayRun, AHeadlessLevelIsDrivenAroundWithItsPathInTheLog) {
  fs::path data = TempDir("level-run");
  RunResult r = RunGame("--headless --autoplay --scene Level --seconds 30 --seed 1 --data-dir " + data.string());
  EXPECT_EQ(r.code, 0) << r.out;
  // A fresh data directory: the consent popup pauses the game until the autopilot taps Yes.
  EXPECT_NE(r.out.find("[CONSENT] OPT-IN"), std::string::npos) << r.out;
  std::regex line(R"(autopilot: t [0-9.]+ s, pos \(([-0-9.]+), [-0-9.]+, ([-0-9.]+)\), speed ([0-9.]+))");
  // Driven, not only displaced: circling an enemy brings the car back to where it was.
  float driven = 0.f, fastest = 0.f;
  int lines = 0;
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), line); it != std::sregex_iterator(); ++it) {
    ++lines;
    driven += std::stof((*it)[3]) * Autopilot::kLogEvery;
    fastest = std::max(fastest, std::stof((*it)[3]));
  }
  EXPECT_GE(lines, 8) << r.out;
  EXPECT_GT(driven, 100.f) << "it drove around";
  EXPECT_GT(fastest, 10.f);
  // Round the waypoints until the first wave is out, then at the enemies.
  std::regex waypoint(R"(autopilot: goal waypoint \d+)"), fight(R"(autopilot: goal fight .+)");
  EXPECT_TRUE(std::regex_search(r.out, waypoint)) << r.out;
  EXPECT_TRUE(std::regex_search(r.out, fight)) << r.out;
  fs::remove_all(data);
}

}  // namespace
}  // namespace ih
