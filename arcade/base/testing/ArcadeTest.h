#pragma once
// Fixture for the arcade tests: a fresh preferences store per test, the assets root at
// arcade/base/testdata (the products Apple and Bread), quiet logs captured, and a world. Restart()
// plays a second run: a new world on the same store.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "arcade/base/ProductDefinitionBase.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace ih {

class ArcadeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Frames of 1/60 s.
  void Step(int frames = 1);
  // Steps until `seconds` of game time have passed.
  void StepSeconds(float seconds);
  // The world goes (committing the store) and a new, empty one takes its place.
  void Restart();
  World& world() { return *world_; }

  ProductDefinitionBase* Apple();  // a unit cube on the ground: 1 high
  ProductDefinitionBase* Bread();  // 0.5 high by its custom bounds (its mesh is 2 high)
  // A template that lives as long as the world.
  GameObject* Template(const std::string& name);

  std::unique_ptr<LogCapture> log_;
  std::unique_ptr<World> world_;

 private:
  std::filesystem::path dir_;
};

}  // namespace ih
