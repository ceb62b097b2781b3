#pragma once
// Fixture for the enemies folder's tests: quiet logs captured, a fresh preferences store, a seeded
// random sequence, and a world made after all of that.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace ih {

class EnemyTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Frames of 1/60 s.
  void Step(int frames = 1);
  void StepSeconds(float seconds);
  // Steps until `done` or `maxSeconds` of game time; true when done.
  bool StepUntil(const std::function<bool()>& done, float maxSeconds);

  std::unique_ptr<LogCapture> log_;
  std::unique_ptr<World> world_;

 private:
  std::filesystem::path dir_;
};

}  // namespace ih
