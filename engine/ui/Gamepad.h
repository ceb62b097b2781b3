#pragma once
// Game controller axes and buttons as the game reads them. Headless code includes this too, so nothing
// here knows about SDL; the names follow the common twin-stick layout (A at the bottom of the face buttons).
#include <cstdint>

namespace ih {

enum class GamepadAxis : uint8_t { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

enum class GamepadButton : uint8_t {
  A, B, X, Y,
  Back, Guide, Start,
  LeftStick, RightStick, LeftShoulder, RightShoulder,
  DPadUp, DPadDown, DPadLeft, DPadRight,
  Count
};

}  // namespace ih
