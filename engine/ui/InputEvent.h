#pragma once
// What the window's event pump hands to the engine. Plain data, so headless code (the autopilot, tests)
// can produce the same events.
#include "engine/math/Vector.h"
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
};

}  // namespace ih
