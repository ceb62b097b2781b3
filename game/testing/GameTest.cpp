/*
 * Puts process-wide state (data directory, preferences, resources, haptics, screen, time scale)
 * into a known condition around each test. SetUp does this before it creates the world, so code in
 * the world finds it ready; TearDown destroys the world first and deletes the directory last,
 * after the store in it is closed.
 */
#include "game/testing/GameTest.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/core/DataDir.h"
#include "engine/device/Device.h"
#include "engine/device/Haptics.h"
#include "engine/prefs/Prefs.h"
#include "engine/testing/ScratchDir.h"
#include "game/Lazy.h"
#include "game/Tutorial.h"
#include "ui/TopBarMenu.h"

namespace ih {

namespace fs = std::filesystem;

void GameTest::SetUp() {
  Log::SetConsole(false);
  dir_ = ih::testing::ScratchDir("game");
  DataDir::Set(dir_.string());
  // A failure here skips the test body, but TearDown still runs, with log_ and world_ still null.
  ASSERT_TRUE(Prefs::Open(dir_.string()));
  Resources::SetRoot(fs::path(IH_SOURCE_DIR) / "game/testdata");
  Haptics::SetEnabled(true);
  Haptics::ResetCounts();
  Device::SetScreenSize(Device::kDefaultScreenWidth, Device::kDefaultScreenHeight);
  Time::set_timeScale(1.f);
  Tutorial::IsActive = false;
  log_ = std::make_unique<LogCapture>();
  world_ = std::make_unique<World>();
}

void GameTest::TearDown() {
  // The world commits the store when it goes, so it must go while the test's store is still open.
  world_.reset();
  log_.reset();
  Prefs::Close();
  DataDir::Set("");
  Haptics::SetEnabled(true);
  Device::SetScreenSize(Device::kDefaultScreenWidth, Device::kDefaultScreenHeight);
  // SetUp does not set the frame rate, so a rate chosen by one test is undone here.
  Application::set_targetFrameRate(-1);
  Tutorial::IsActive = false;
  fs::remove_all(dir_);
}

void GameTest::Step(int frames) {
  for (int i = 0; i < frames; ++i) world_->Tick(1.f / 60.f);
}

}  // namespace ih
