#pragma once
// Fixture for the autopilot's tests on the shipped scenes, in-process: a fresh preferences store in a
// scratch folder, the shipped assets, captured logs (quiet unless IH_TEST_LOG is set) and a world; a test
// installs the autopilot and loads the scene it starts from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/DataDir.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/testing/ScratchDir.h"
#include "engine/ui/Input.h"

namespace ih {

class AutopilotSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetConsole(std::getenv("IH_TEST_LOG") != nullptr);
    dir = ih::testing::ScratchDir("autopilot");
    DataDir::Set(dir.string());
    ASSERT_TRUE(Prefs::Open(dir.string()));
    Resources::SetRoot(std::filesystem::path(IH_SOURCE_DIR) / "assets");
    Input::Reset();
    world = std::make_unique<World>();
  }
  void TearDown() override {
    world.reset();
    Prefs::Close();
    DataDir::Set("");
    Input::Reset();
    Time::set_timeScale(1.f);
    std::filesystem::remove_all(dir);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world->Tick(1.f / 60.f);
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
  std::filesystem::path dir;
  std::unique_ptr<World> world;
};

}  // namespace ih
