#pragma once
// Fixture for the HUD tests: a world on a fresh preferences store (the end of a level writes progress),
// quiet logs captured (WorldTest), and taps on the UI as a thumb makes them.
#include "engine/math/Vector.h"
#include "engine/testing/WorldTest.h"

namespace ih {

class Button;

class HudTest : public testing::WorldTest {
 protected:
  HudTest() : WorldTest("ui") {}
  // The button in the scene wired in data to `method`: buttons are found by what they do, not by name.
  static Button* ButtonCalling(const char* method);
  // Where a thumb presses a UI object: the middle of its rectangle on screen.
  static Vector2 Middle(Component* c);
  // A finger down on the middle of the object and up again a frame later, without waiting for what follows.
  void Tap(Component* c);
};

}  // namespace ih
