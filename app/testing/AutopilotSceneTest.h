#pragma once
// Fixture for the autopilot's tests on the shipped scenes, in-process: a world on a fresh preferences store
// with the shipped assets (WorldTest) and no pointer left over from another test; a test installs the
// autopilot and loads the scene it starts from.
#include <filesystem>
#include <memory>
#include <string>

#include "engine/testing/WorldTest.h"
#include "engine/ui/Input.h"

namespace ih {

class AutopilotSceneTest : public testing::WorldTest {
 protected:
  AutopilotSceneTest() : WorldTest("autopilot", std::filesystem::path(IH_SOURCE_DIR) / "assets") {}
  void SetUp() override {
    Input::Reset();
    WorldTest::SetUp();
  }
  void TearDown() override {
    WorldTest::TearDown();
    Input::Reset();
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

  // What the autopilot's tests call the world, its captured log and its frames of 1/60 s.
  std::unique_ptr<World>& world = world_;
  LogCapture& log = *log_;
  void Frames(int n) { Step(n); }
};

}  // namespace ih
