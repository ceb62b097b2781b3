#pragma once
// A test's own world on a fresh preferences store: logs captured from the fixture's making (and quiet unless
// IH_TEST_LOG is set, for debugging a test), a scratch data directory (ScratchDir) with the store open on it,
// the assets root and the random sequence when the fixture names them, time at its normal speed, and a world
// made after all of them. At the end the world goes first, since it commits the store as it goes. The
// folders' test fixtures build on it (game, vehicle, enemies, weapons, skills, HUD, arcade, autopilot),
// adding only what their scenes need.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/assets/Resources.h"
#include "engine/core/DataDir.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/prefs/Prefs.h"
#include "engine/testing/ScratchDir.h"

namespace ih::testing {

class WorldTest : public ::testing::Test {
 protected:
  // `prefix` names the scratch folders of the fixture's tests; `assets`, when given, is the assets root
  // (a folder's testdata, or the shipped assets); `seed`, when given, seeds the global random sequence.
  explicit WorldTest(std::string prefix, std::filesystem::path assets = {}, std::optional<uint64_t> seed = {})
      : prefix_(std::move(prefix)), assets_(std::move(assets)), seed_(seed) {}

  void SetUp() override {
    Log::SetConsole(std::getenv("IH_TEST_LOG") != nullptr);
    dir_ = ScratchDir(prefix_);
    DataDir::Set(dir_.string());
    ASSERT_TRUE(Prefs::Open(dir_.string()));
    if (!assets_.empty()) Resources::SetRoot(assets_);
    Time::set_timeScale(1.f);
    if (seed_) Random::InitState(*seed_);
    world_ = std::make_unique<World>();
  }
  void TearDown() override {
    world_.reset();
    Prefs::Close();
    DataDir::Set("");
    Time::set_timeScale(1.f);
    std::filesystem::remove_all(dir_);
  }

  // Frames of 1/60 s.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world_->Tick(1.f / 60.f);
  }
  void StepSeconds(float seconds) { Step(static_cast<int>(std::lround(seconds * 60.f))); }
  // Steps until `done` or `maxSeconds` of frames; true when done.
  bool StepUntil(const std::function<bool()>& done, float maxSeconds) {
    const int frames = static_cast<int>(maxSeconds * 60.f);
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }
  // The scratch data directory the store is open on.
  const std::filesystem::path& dataDir() const { return dir_; }

  std::unique_ptr<LogCapture> log_ = std::make_unique<LogCapture>();
  std::unique_ptr<World> world_;

 private:
  std::string prefix_;
  std::filesystem::path assets_;
  std::optional<uint64_t> seed_;
  std::filesystem::path dir_;
};

}  // namespace ih::testing
