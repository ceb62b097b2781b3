/*
 * Puts the static engine state (haptics, screen size, tutorial flag) at known values before the
 * world is set up and again after it is torn down, since it outlives each test's world.
 */
#include "game/testing/GameTest.h"

#include "engine/device/Device.h"
#include "engine/device/Haptics.h"
#include "game/Tutorial.h"

namespace ih {

void GameTest::SetUp() {
  Haptics::SetEnabled(true);
  Haptics::ResetCounts();
  Device::SetScreenSize(Device::kDefaultScreenWidth, Device::kDefaultScreenHeight);
  Tutorial::IsActive = false;
  WorldTest::SetUp();
}

void GameTest::TearDown() {
  WorldTest::TearDown();
  Haptics::SetEnabled(true);
  Device::SetScreenSize(Device::kDefaultScreenWidth, Device::kDefaultScreenHeight);
  Application::set_targetFrameRate(-1);
  Tutorial::IsActive = false;
}

}  // namespace ih
