#pragma once
// What the window's event pump hands to the engine. Plain data, so headless code (the autopilot, tests)
// can produce the same events.
#include "engine/math/Vector.h"
#include "engine/ui/Gamepad.h"
#include "engine/ui/KeyCode.h"

namespace ih {

enum class InputEventType : uint8_t {
  PointerDown,
  PointerMove,
  PointerUp,
  KeyDown,  // first press only; auto-repeat is dropped
  KeyUp,
  WindowResized,
  FocusLost,
  FocusGained,
  Minimized,
  Restored,
  QuitRequested,
  GamepadAdded,    // a controller was plugged in and opened
  GamepadRemoved,  // ... and went away: whatever it held is released
  GamepadAxisMoved,
  GamepadButtonDown,
  GamepadButtonUp,
};

struct InputEvent {
  InputEventType type = InputEventType::PointerMove;
  // Pointer events: 0 is the mouse (left button), touch fingers are 1, 2, … while they stay down.
  int pointerId = 0;
  // Window pixels with y measured from the bottom edge, as the UI works.
  Vector2 position;
  // PointerMove of the mouse: whether the button is held (touch moves are always held).
  bool pressed = false;
  KeyCode key = KeyCode::None;
  // WindowResized: the new drawable size in pixels.
  int width = 0, height = 0;
  // Gamepad events: which controller (SDL's instance id, stable while it stays plugged in), and what moved.
  int gamepad = -1;
  GamepadAxis axis = GamepadAxis::LeftX;
  GamepadButton button = GamepadButton::A;
  // GamepadAxisMoved: sticks -1..1 with y up (as the UI counts), triggers 0..1.
  float value = 0.f;
};

}  // namespace ih
