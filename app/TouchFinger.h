#pragma once
// A finger of the game's own on the screen. The autopilot's thumbs and the desktop controls' keys press
// the on-screen controls with these, through Input's injection and the event system, as a person's
// finger would.
#include "engine/math/Vector.h"
#include "engine/ui/Input.h"

namespace ih {

struct TouchFinger {
  int id;  // the pointer id: pick one no real touch and no other finger uses
  bool down = false;
  Vector2 at;

  void Press(Vector2 where) {
    Input::InjectPointer(id, TouchPhase::Began, where);
    down = true;
    at = where;
  }
  // Moves a finger that is down; a move of less than half a pixel is not worth an event.
  void MoveTo(Vector2 where) {
    if (!down || (where - at).sqrMagnitude() < 0.25f) return;
    Input::InjectPointer(id, TouchPhase::Moved, where);
    at = where;
  }
  void Lift() {
    if (!down) return;
    Input::InjectPointer(id, TouchPhase::Ended, at);
    down = false;
  }
};

}  // namespace ih
