/*
 * Gives each test a repeatable setting: its own scratch directory and preferences, a fixed random
 * seed, a captured log and a new world. Game time advances only through Step, in fixed ticks that
 * the other helpers count out.
 */
#include "enemies/testing/EnemyTest.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/DataDir.h"
#include "engine/math/Random.h"
#include "engine/prefs/Prefs.h"
#include "engine/testing/ScratchDir.h"
#include "engine/tween/Tween.h"

namespace ih {

namespace fs = std::filesystem;

void EnemyTest::SetUp() {
  // IH_TEST_LOG=1 shows the game's log lines while debugging a test.
  Log::SetConsole(std::getenv("IH_TEST_LOG") != nullptr);
  dir_ = ih::testing::ScratchDir("enemies");
  DataDir::Set(dir_.string());
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  Resources::SetRoot(fs::path(IH_SOURCE_DIR) / "enemies/testdata");
  Time::set_timeScale(1.f);
  Random::InitState(7);
  log_ = std::make_unique<LogCapture>();
  world_ = std::make_unique<World>();
}

void EnemyTest::TearDown() {
  // The world goes first, while the log and the preferences its objects may use still exist.
  world_.reset();
  log_.reset();
  Prefs::Close();
  DataDir::Set("");
  fs::remove_all(dir_);
}

void EnemyTest::Step(int frames) {
  for (int i = 0; i < frames; ++i) world_->Tick(1.f / 60.f);
}

void EnemyTest::StepSeconds(float seconds) { Step(static_cast<int>(std::lround(seconds * 60.f))); }

bool EnemyTest::StepUntil(const std::function<bool()>& done, float maxSeconds) {
  int frames = static_cast<int>(maxSeconds * 60.f);
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    Step();
  }
  // Asked once more, so a condition met by the very last frame still counts.
  return done();
}

}  // namespace ih
