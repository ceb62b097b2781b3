#pragma once
// Fixture for the game folder's tests: a fresh preferences store and data directory per test, the
// assets root at game/testdata, quiet logs captured, and a world made after all of that.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace ih {

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Frames of 1/60 s.
  void Step(int frames = 1);
  World& world() { return *world_; }
  const std::filesystem::path& dataDir() const { return dir_; }

  std::unique_ptr<LogCapture> log_;
  std::unique_ptr<World> world_;

 private:
  std::filesystem::path dir_;
};

}  // namespace ih
