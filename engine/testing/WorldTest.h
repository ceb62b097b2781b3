#pragma once
// A test's own world on a fresh preferences store: a scratch data directory (ScratchDir) with the store open
// on it, quiet logs captured, time at its normal speed, and a world made after all of them. At the end the
// world goes first, since it commits the store as it goes. The folders' test fixtures build on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/DataDir.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/testing/ScratchDir.h"

namespace ih::testing {

class WorldTest : public ::testing::Test {
 protected:
  // `prefix` names the scratch folders of the fixture's tests.
  explicit WorldTest(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    Log::SetConsole(false);
    dir_ = ScratchDir(prefix_);
    DataDir::Set(dir_.string());
    ASSERT_TRUE(Prefs::Open(dir_.string()));
    Time::set_timeScale(1.f);
    log_ = std::make_unique<LogCapture>();
    world_ = std::make_unique<World>();
  }
  void TearDown() override {
    world_.reset();
    log_.reset();
    Prefs::Close();
    DataDir::Set("");
    Time::set_timeScale(1.f);
    std::filesystem::remove_all(dir_);
  }
  // Frames of 1/60 s.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world_->Tick(1.f / 60.f);
  }

  std::unique_ptr<LogCapture> log_;
  std::unique_ptr<World> world_;

 private:
  std::string prefix_;
  std::filesystem::path dir_;
};

}  // namespace ih::testing
