#pragma once
// Fixture for the game folder's tests: a world on a fresh preferences store (WorldTest) with the assets root
// at game/testdata, vibration on and counted, the default screen, and no tutorial running.
#include "engine/testing/WorldTest.h"

namespace ih {

class GameTest : public testing::WorldTest {
 protected:
  GameTest() : WorldTest("game", std::filesystem::path(IH_SOURCE_DIR) / "game/testdata") {}
  void SetUp() override;
  void TearDown() override;

  World& world() { return *world_; }
};

}  // namespace ih
