#pragma once
// Fixture for the arcade tests: a world on a fresh preferences store (WorldTest), the assets root at
// arcade/base/testdata (the products Apple and Bread), vibration on and counted, seeded random numbers.
// Restart() plays a second run: a new world on the same store.
#include <string>

#include "arcade/base/ProductDefinitionBase.h"
#include "engine/testing/WorldTest.h"

namespace ih {

class ArcadeTest : public testing::WorldTest {
 protected:
  ArcadeTest() : WorldTest("arcade", std::filesystem::path(IH_SOURCE_DIR) / "arcade/base/testdata", 1) {}
  void SetUp() override;

  // Steps until `seconds` of game time have passed.
  void StepSeconds(float seconds);
  // The world goes (committing the store) and a new, empty one takes its place.
  void Restart();
  World& world() { return *world_; }

  ProductDefinitionBase* Apple();  // a unit cube on the ground: 1 high
  ProductDefinitionBase* Bread();  // 0.5 high by its custom bounds (its mesh is 2 high)
  // A template that lives as long as the world.
  GameObject* Template(const std::string& name);
};

}  // namespace ih
