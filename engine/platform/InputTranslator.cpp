/*
 * Converts one SDL event at a time into at most one InputEvent, appended to the caller's vector.
 * Translate switches on the event type and takes pointer positions and resize reports from the
 * sizes last given to SetSizes, so a new size has to be set before the events that depend on it.
 * Between calls the object remembers the left button, the finger in each slot, the minimized flag
 * and the last reported size, and uses them to drop events that repeat a known state.
 */
#include "engine/platform/InputTranslator.h"

#include <SDL.h>

#include <algorithm>

namespace ih {

// Axes and buttons are passed through by number.
static_assert(static_cast<int>(GamepadAxis::LeftX) == SDL_CONTROLLER_AXIS_LEFTX);
static_assert(static_cast<int>(GamepadAxis::RightTrigger) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
// With equal counts, the range check in Translate lets through exactly the axes SDL defines.
static_assert(static_cast<int>(GamepadAxis::Count) == SDL_CONTROLLER_AXIS_MAX);
// Spot checks along the button order. Translate casts SDL's number straight to GamepadButton, so
// reordering the enum would deliver the wrong button.
static_assert(static_cast<int>(GamepadButton::A) == SDL_CONTROLLER_BUTTON_A);
static_assert(static_cast<int>(GamepadButton::Start) == SDL_CONTROLLER_BUTTON_START);
static_assert(static_cast<int>(GamepadButton::DPadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);

// Letters and digits map by offset, so KeyCode must keep A to Z and Alpha0 to Alpha9 consecutive:
// SDLK_c is 2 past SDLK_a and becomes A + 2. Keys without an entry give None, which Translate
// drops.
KeyCode KeyCodeFromSdl(int k) {
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  switch (k) {
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_F11: return KeyCode::F11;
    default: return KeyCode::None;
  }
}

// Sizes below 1 are raised to 1, which keeps the divisions in FromWindow defined. Nothing is
// reported here; the resize event comes from Translate, which compares these values with the last
// reported ones.
void InputTranslator::SetSizes(int ww, int wh, int dw, int dh) {
  winW_ = ww > 0 ? ww : 1;
  winH_ = wh > 0 ? wh : 1;
  drawW_ = dw > 0 ? dw : 1;
  drawH_ = dh > 0 ? dh : 1;
}

// SDL counts whole units from the top-left; the UI wants pixel centres from the bottom-left.
Vector2 InputTranslator::FromWindow(float x, float y) const {
  // The half unit is added before scaling, so it grows with the pixel density. For a 640x360
  // window with 1280x720 pixels, (100, 50) becomes (100.5 * 2, 720 - 50.5 * 2) = (201, 619).
  float sx = static_cast<float>(drawW_) / winW_, sy = static_cast<float>(drawH_) / winH_;
  return {(x + 0.5f) * sx, drawH_ - (y + 0.5f) * sy};
}

// Touch positions are fractions of the window, so they scale directly to pixels with no half-unit
// shift; only y is flipped.
Vector2 InputTranslator::FromNormalized(float x, float y) const { return {x * drawW_, (1.f - y) * drawH_}; }

// Looks for the finger's own slot first, so a finger already held keeps its id even if another
// down arrives for it. Otherwise, with `allocate`, it takes the lowest free slot. The result is
// slot + 1 because id 0 belongs to the mouse; -1 means the finger is unknown or all slots are
// taken.
int InputTranslator::PointerForFinger(long long finger, bool allocate) {
  for (int i = 0; i < kMaxFingers; ++i)
    if (fingers_[i] == finger) return i + 1;
  if (!allocate) return -1;
  for (int i = 0; i < kMaxFingers; ++i)
    if (fingers_[i] == -1) {
      fingers_[i] = finger;
      return i + 1;
    }
  return -1;
}

void InputTranslator::Translate(const SDL_Event& e, std::vector<InputEvent>& out) {
  InputEvent ev;
  switch (e.type) {
    case SDL_QUIT:
      ev.type = InputEventType::QuitRequested;
      out.push_back(ev);
      return;

    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Touches also arrive as synthetic mouse events; the finger events already cover them.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      // Just a change of state passes, so a second down, or an up whose down was never accepted,
      // produces nothing.
      if (down == mouseDown_) return;
      mouseDown_ = down;
      ev.type = down ? InputEventType::PointerDown : InputEventType::PointerUp;
      ev.pointerId = 0;
      ev.position = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
      ev.pressed = down;
      out.push_back(ev);
      return;
    }
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      ev.type = InputEventType::PointerMove;
      ev.pointerId = 0;
      ev.position = FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      ev.pressed = mouseDown_;
      out.push_back(ev);
      return;

    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Only a down may claim a slot; motion and up must find one already held.
      int id = PointerForFinger(static_cast<long long>(e.tfinger.fingerId), e.type == SDL_FINGERDOWN);
      if (id < 0) return;  // a finger we never saw go down, or more fingers than slots
      if (e.type == SDL_FINGERDOWN) {
        ev.type = InputEventType::PointerDown;
      } else if (e.type == SDL_FINGERMOTION) {
        ev.type = InputEventType::PointerMove;
      } else {
        ev.type = InputEventType::PointerUp;
        // The slot is freed at once, but `id` was read before that, so the up event still carries
        // the finger's pointer id. The next new finger may reuse it.
        fingers_[id - 1] = -1;
      }
      ev.pointerId = id;
      ev.position = FromNormalized(e.tfinger.x, e.tfinger.y);
      ev.pressed = e.type != SDL_FINGERUP;
      out.push_back(ev);
      return;
    }

    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      if (e.key.repeat) return;
      ev.key = KeyCodeFromSdl(e.key.keysym.sym);
      if (ev.key == KeyCode::None) return;
      ev.type = e.type == SDL_KEYDOWN ? InputEventType::KeyDown : InputEventType::KeyUp;
      out.push_back(ev);
      return;
    }

    // A controller's arrival is the window's business (it has to open it first); the rest is translated here.
    case SDL_CONTROLLERDEVICEREMOVED:
      ev.type = InputEventType::GamepadRemoved;
      // On removal SDL gives the instance id here, the same number that axis and button events
      // carry, so the receiver can match them.
      ev.gamepad = static_cast<int>(e.cdevice.which);
      out.push_back(ev);
      return;
    case SDL_CONTROLLERAXISMOTION: {
      // Checked before the cast below, so no value outside the enum gets into an event.
      if (e.caxis.axis >= static_cast<Uint8>(GamepadAxis::Count)) return;
      ev.type = InputEventType::GamepadAxisMoved;
      ev.gamepad = static_cast<int>(e.caxis.which);
      ev.axis = static_cast<GamepadAxis>(e.caxis.axis);
      // The raw range is lopsided: -32768 / 32767 falls just below -1, hence the clamp.
      float v = std::clamp(static_cast<float>(e.caxis.value) / 32767.f, -1.f, 1.f);
      // SDL counts the sticks' y downwards; the game counts up, as the UI does. Triggers rest at 0.
      if (ev.axis == GamepadAxis::LeftY || ev.axis == GamepadAxis::RightY) v = -v;
      if (ev.axis == GamepadAxis::LeftTrigger || ev.axis == GamepadAxis::RightTrigger) v = std::max(v, 0.f);
      ev.value = v;
      out.push_back(ev);
      return;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      // SDL's order up to the d-pad is ours; the newer extras (paddles, touchpad) are not read.
      if (e.cbutton.button >= static_cast<Uint8>(GamepadButton::Count)) return;
      ev.type = e.type == SDL_CONTROLLERBUTTONDOWN ? InputEventType::GamepadButtonDown : InputEventType::GamepadButtonUp;
      ev.gamepad = static_cast<int>(e.cbutton.which);
      ev.button = static_cast<GamepadButton>(e.cbutton.button);
      out.push_back(ev);
      return;

    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // The size comes from SetSizes, not from the event. The reported size starts at -1, so
          // the first size event is passed on unless AcknowledgeSize was called before it.
          if (drawW_ == reportedW_ && drawH_ == reportedH_) return;
          reportedW_ = drawW_;
          reportedH_ = drawH_;
          ev.type = InputEventType::WindowResized;
          ev.width = drawW_;
          ev.height = drawH_;
          out.push_back(ev);
          return;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          ev.type = InputEventType::FocusGained;
          out.push_back(ev);
          return;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          ev.type = InputEventType::FocusLost;
          out.push_back(ev);
          return;
        case SDL_WINDOWEVENT_MINIMIZED:
          if (minimized_) return;
          minimized_ = true;
          ev.type = InputEventType::Minimized;
          out.push_back(ev);
          return;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          // Any of the three can end a minimized state, and several may arrive together; the first
          // one clears the flag and the others are dropped. Maximizing a window that was not
          // minimized reports nothing.
          if (!minimized_) return;
          minimized_ = false;
          ev.type = InputEventType::Restored;
          out.push_back(ev);
          return;
        default:
          return;
      }

    default:
      return;
  }
}

}  // namespace ih
