#pragma once
// Fixture for the enemies folder's tests: a world on a fresh preferences store (WorldTest) with the assets
// root at enemies/testdata and a seeded random sequence; the scenes come from EnemyScene.h.
#include "engine/testing/WorldTest.h"

namespace ih {

class EnemyTest : public testing::WorldTest {
 protected:
  EnemyTest() : WorldTest("enemies", std::filesystem::path(IH_SOURCE_DIR) / "enemies/testdata", 7) {}
};

}  // namespace ih
