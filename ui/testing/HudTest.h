#pragma once
// Fixture for the HUD tests: a fresh preferences store (the end of a level writes progress), quiet
// logs captured, and a world made after both.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/math/Vector.h"

namespace ih {

class Button;

class HudTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void Step(int frames = 1);
  void StepSeconds(float seconds);
  // The button in the scene wired in data to `method`: buttons are found by what they do, not by name.
  static Button* ButtonCalling(const char* method);
  // Where a thumb presses a UI object: the middle of its rectangle on screen.
  static Vector2 Middle(Component* c);
  // A finger down on the middle of the object and up again a frame later, without waiting for what follows.
  void Tap(Component* c);

  std::unique_ptr<LogCapture> log_;
  std::unique_ptr<World> world_;

 private:
  std::filesystem::path dir_;
};

}  // namespace ih
