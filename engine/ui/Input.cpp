/*
 * Keeps the keyboard, mouse, touch and controller state that game code polls. The calls that
 * inject keys, buttons, pointers and axes check their arguments, then apply the change at once or,
 * while midFrame_ is set, queue it in held_. EndFrame clears the old edges and replays that queue
 * in arrival order, so polls made in between agree with each other. Held state carries over from
 * frame to frame, while down and up edges, pointer deltas and events_ last until the next Advance.
 * With simulateMouseWithTouches set, the first finger also stands in for the left mouse button.
 */
#include "engine/ui/Input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/Screen.h"

namespace ih {

namespace {
// Maps key 0 and values outside the enum to -1, which callers test before indexing the key arrays.
int KeyIndex(KeyCode k) {
  int i = static_cast<int>(k);
  return i > 0 && i < static_cast<int>(KeyCode::Count) ? i : -1;
}
}  // namespace

// ---- reading ------------------------------------------------------------------------------------------

bool Input::GetKey(KeyCode key) {
  int i = KeyIndex(key);
  return i >= 0 && keyHeld_[i];
}
bool Input::GetKeyDown(KeyCode key) {
  int i = KeyIndex(key);
  return i >= 0 && keyDown_[i];
}
bool Input::GetKeyUp(KeyCode key) {
  int i = KeyIndex(key);
  return i >= 0 && keyUp_[i];
}

// Asks GetMouseButton rather than buttonHeld_, so a simulating finger counts too; controller
// buttons do not.
bool Input::anyKey() {
  for (int b = 0; b < 3; ++b)
    if (GetMouseButton(b)) return true;
  return std::find(std::begin(keyHeld_), std::end(keyHeld_), true) != std::end(keyHeld_);
}

bool Input::anyKeyDown() {
  for (int b = 0; b < 3; ++b)
    if (GetMouseButtonDown(b)) return true;
  return std::find(std::begin(keyDown_), std::end(keyDown_), true) != std::end(keyDown_);
}

// A lifted finger still counts until the next Advance, so its Ended or Canceled phase can be read.
int Input::touchCount() {
  int n = 0;
  for (const Pointer& p : pointers_)
    if (p.id != kMousePointer && (p.down || p.ended)) ++n;
  return n;
}

// Uses the same filter as touchCount, so valid indices run from 0 to touchCount() - 1. With the
// mouse, finger 3 and finger 5 listed in that order, index 1 is finger 5.
Touch Input::GetTouch(int index) {
  int n = 0;
  for (const Pointer& p : pointers_) {
    if (p.id == kMousePointer || !(p.down || p.ended)) continue;
    if (n++ == index) return {p.id, p.position, p.delta, p.phase, 1};
  }
  Log::Error(Str("Input::GetTouch(", index, "): there are ", touchCount(), " touches"));
  return {};
}

// The list keeps arrival order, so this is the earliest finger still in it; once that one is
// dropped, the next takes over the mouse role.
const Input::Pointer* Input::PrimaryTouch() {
  if (!simulateMouseWithTouches) return nullptr;
  for (const Pointer& p : pointers_)
    if (p.id != kMousePointer && (p.down || p.ended)) return &p;
  return nullptr;
}

// The result points into pointers_ and is only good until an entry is added or erased.
Input::Pointer* Input::Find(int id) {
  for (Pointer& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

bool Input::GetMouseButton(int button) {
  if (button < 0 || button > 2) return false;
  if (buttonHeld_[button]) return true;
  // Fingers stand in for the left button only.
  if (button != 0) return false;
  const Pointer* t = PrimaryTouch();
  return t && t->down;
}

bool Input::GetMouseButtonDown(int button) {
  if (button < 0 || button > 2) return false;
  if (buttonDown_[button]) return true;
  if (button != 0) return false;
  const Pointer* t = PrimaryTouch();
  return t && t->began;
}

bool Input::GetMouseButtonUp(int button) {
  if (button < 0 || button > 2) return false;
  if (buttonUp_[button]) return true;
  if (button != 0) return false;
  const Pointer* t = PrimaryTouch();
  return t && t->ended;
}

// A finger's position wins over mouse_ for as long as the finger is listed, including the frame it
// lifts.
Vector3 Input::mousePosition() {
  const Pointer* t = PrimaryTouch();
  Vector2 p = t ? t->position : mouse_;
  return {p.x, p.y, 0.f};
}

// The strongest deflection of the connected controllers wins with its sign kept: -0.8 and 0.5 give
// -0.8. On a tie the earlier slot stays.
float Input::GetGamepadAxis(GamepadAxis axis) {
  int a = static_cast<int>(axis);
  if (a < 0 || a >= kPadAxes) return 0.f;
  float best = 0.f;
  for (const Pad& p : pads_)
    if (p.connected && std::fabs(p.axes[a]) > std::fabs(best)) best = p.axes[a];
  return best;
}

bool Input::GetGamepadButton(GamepadButton button) {
  int b = static_cast<int>(button);
  if (b < 0 || b >= kPadButtons) return false;
  for (const Pad& p : pads_)
    if (p.connected && p.held[b]) return true;
  return false;
}

bool Input::GetGamepadButtonDown(GamepadButton button) {
  int b = static_cast<int>(button);
  return b >= 0 && b < kPadButtons && padDown_[b];
}

bool Input::GetGamepadButtonUp(GamepadButton button) {
  int b = static_cast<int>(button);
  return b >= 0 && b < kPadButtons && padUp_[b];
}

int Input::gamepadCount() {
  int n = 0;
  for (const Pad& p : pads_) n += p.connected;
  return n;
}

// ---- feeding ------------------------------------------------------------------------------------------

void Input::BeginFrame() {
  // EndFrame has already advanced and replayed the queued input; advancing again would wipe those
  // fresh edges before anyone polled them. The flag works once, so a BeginFrame without an
  // EndFrame before it advances by itself.
  if (advancedByFrame_) {
    advancedByFrame_ = false;  // the world's frame already started this one
    return;
  }
  Advance();
}

void Input::EndFrame() {
  midFrame_ = false;
  // Must come before the replay: edges set by the queued input belong to the coming frame and
  // would be cleared if this ran after it.
  Advance();
  advancedByFrame_ = true;
  // Applied in order; the vector is kept for its capacity.
  for (size_t i = 0; i < held_.size(); ++i) {
    const Held& h = held_[i];
    switch (h.kind) {
      case Held::Kind::Pointer: ApplyPointer(h.pointer); break;
      case Held::Kind::Key: ApplyKey(h.key, h.down); break;
      case Held::Kind::MouseButton: ApplyMouseButton(h.button, h.down); break;
      case Held::Kind::PadAxis: ApplyPadAxis(h.gamepad, h.button, h.value); break;
      case Held::Kind::PadButton: ApplyPadButton(h.gamepad, h.button, h.down); break;
      case Held::Kind::PadRemoved: ApplyPadRemoved(h.gamepad); break;
    }
  }
  held_.clear();
}

void Input::Advance() {
  std::fill(std::begin(keyDown_), std::end(keyDown_), false);
  std::fill(std::begin(keyUp_), std::end(keyUp_), false);
  std::fill(std::begin(buttonDown_), std::end(buttonDown_), false);
  std::fill(std::begin(buttonUp_), std::end(buttonUp_), false);
  std::fill(std::begin(padDown_), std::end(padDown_), false);
  std::fill(std::begin(padUp_), std::end(padUp_), false);
  // An ended finger has had its frame and goes. The mouse entry stays, so its next move has an old
  // position to measure the delta from.
  std::erase_if(pointers_, [](const Pointer& p) { return p.ended && p.id != kMousePointer; });
  for (Pointer& p : pointers_) {
    p.began = p.ended = false;
    p.delta = Vector2::zero();
    if (p.down) p.phase = TouchPhase::Stationary;
  }
  events_.clear();
}

void Input::InjectPointer(int pointerId, TouchPhase phase, Vector2 position) {
  if (pointerId < 0) {
    Log::Warning(Str("Input: pointer id ", pointerId, " ignored (the mouse is 0, fingers 1 and up)"));
    return;
  }
  PointerInput p{pointerId, phase, position};
  if (midFrame_) {
    held_.push_back({Held::Kind::Pointer, p, KeyCode::None, 0, false});
    return;
  }
  ApplyPointer(p);
}

void Input::InjectKey(KeyCode key, bool down) {
  if (KeyIndex(key) < 0) return;
  if (midFrame_) {
    held_.push_back({Held::Kind::Key, {}, key, 0, down});
    return;
  }
  ApplyKey(key, down);
}

void Input::InjectMouseButton(int button, bool down) {
  if (button < 0 || button > 2) return;
  if (button == 0) {
    // The left button is the mouse pointer, so the event system sees it.
    InjectPointer(kMousePointer, down ? TouchPhase::Began : TouchPhase::Ended, mouse_);
    return;
  }
  if (midFrame_) {
    held_.push_back({Held::Kind::MouseButton, {}, KeyCode::None, button, down});
    return;
  }
  ApplyMouseButton(button, down);
}

void Input::InjectGamepadAxis(int gamepad, GamepadAxis axis, float value) {
  int a = static_cast<int>(axis);
  // Non-finite values are dropped first because std::clamp lets NaN through.
  if (a < 0 || a >= kPadAxes || !std::isfinite(value)) return;
  value = std::clamp(value, -1.f, 1.f);
  if (midFrame_) {
    held_.push_back({Held::Kind::PadAxis, {}, KeyCode::None, a, false, gamepad, value});
    return;
  }
  ApplyPadAxis(gamepad, a, value);
}

void Input::InjectGamepadButton(int gamepad, GamepadButton button, bool down) {
  int b = static_cast<int>(button);
  if (b < 0 || b >= kPadButtons) return;
  if (midFrame_) {
    held_.push_back({Held::Kind::PadButton, {}, KeyCode::None, b, down, gamepad, 0.f});
    return;
  }
  ApplyPadButton(gamepad, b, down);
}

// Queued like the other input, so presses that arrived before the removal are replayed before it.
void Input::InjectGamepadRemoved(int gamepad) {
  if (midFrame_) {
    held_.push_back({Held::Kind::PadRemoved, {}, KeyCode::None, 0, false, gamepad, 0.f});
    return;
  }
  ApplyPadRemoved(gamepad);
}

void Input::Inject(const InputEvent& e) {
  switch (e.type) {
    case InputEventType::PointerDown: InjectPointer(e.pointerId, TouchPhase::Began, e.position); break;
    case InputEventType::PointerMove: InjectPointer(e.pointerId, TouchPhase::Moved, e.position); break;
    case InputEventType::PointerUp: InjectPointer(e.pointerId, TouchPhase::Ended, e.position); break;
    case InputEventType::KeyDown: InjectKey(e.key, true); break;
    case InputEventType::KeyUp: InjectKey(e.key, false); break;
    case InputEventType::WindowResized:
      if (e.width > 0 && e.height > 0) Screen::SetResolution(e.width, e.height, Screen::fullScreen());
      break;
    case InputEventType::FocusLost:
      // Keys released while another window has the focus would stay held otherwise; controllers are not
      // heard in the background either.
      for (int i = 1; i < kKeys; ++i)
        if (keyHeld_[i]) InjectKey(static_cast<KeyCode>(i), false);
      // Removal frees the slot and raises the up edges; a later axis move or button press from the
      // same controller claims a slot again.
      for (const Pad& p : pads_)
        if (p.connected) InjectGamepadRemoved(p.id);
      break;
    case InputEventType::GamepadRemoved: InjectGamepadRemoved(e.gamepad); break;
    case InputEventType::GamepadAxisMoved: InjectGamepadAxis(e.gamepad, e.axis, e.value); break;
    case InputEventType::GamepadButtonDown: InjectGamepadButton(e.gamepad, e.button, true); break;
    case InputEventType::GamepadButtonUp: InjectGamepadButton(e.gamepad, e.button, false); break;
    default: break;
  }
}

// Clears the held arrays directly instead of through the Apply methods, so no up edges are raised;
// Advance then removes the edges and events left from before.
void Input::Reset() {
  std::fill(std::begin(keyHeld_), std::end(keyHeld_), false);
  for (Pad& p : pads_) p = Pad{};
  std::fill(std::begin(buttonHeld_), std::end(buttonHeld_), false);
  pointers_.clear();
  held_.clear();
  Advance();
  mouse_ = Vector2::zero();
  midFrame_ = false;
  advancedByFrame_ = false;
}

void Input::ApplyKey(KeyCode key, bool down) {
  int i = KeyIndex(key);
  // Key repeats arrive as a second down and stop here, so they raise no new edge. A press and
  // release applied in the same frame set both keyDown_ and keyUp_ and leave the key not held.
  if (i < 0 || keyHeld_[i] == down) return;
  keyHeld_[i] = down;
  (down ? keyDown_ : keyUp_)[i] = true;
}

// Indexes without a check: InjectMouseButton has limited the button to 0..2, and ApplyPointer
// passes 0.
void Input::ApplyMouseButton(int button, bool down) {
  if (buttonHeld_[button] == down) return;
  buttonHeld_[button] = down;
  (down ? buttonDown_ : buttonUp_)[button] = true;
}

// Looks for the controller's own slot before taking a free one, so one id does not occupy two. A
// claimed slot starts with fresh state. Null means unknown when `connect` is false, or no slot
// left when it is true.
Input::Pad* Input::FindPad(int gamepad, bool connect) {
  for (Pad& p : pads_)
    if (p.connected && p.id == gamepad) return &p;
  if (!connect) return nullptr;
  for (Pad& p : pads_)
    if (!p.connected) {
      p = Pad{};
      p.connected = true;
      p.id = gamepad;
      return &p;
    }
  return nullptr;  // more controllers than slots: the extra one is not heard
}

void Input::ApplyPadAxis(int gamepad, int axis, float value) {
  if (Pad* p = FindPad(gamepad, true)) p->axes[axis] = value;
}

void Input::ApplyPadButton(int gamepad, int button, bool down) {
  // Only a press may claim a slot; a release from an unknown controller has nothing to undo.
  Pad* p = FindPad(gamepad, down);
  if (!p || p->held[button] == down) return;
  // The edge is for all controllers together: a second one pressing a held button is no new press.
  const bool before = GetGamepadButton(static_cast<GamepadButton>(button));
  p->held[button] = down;
  const bool after = GetGamepadButton(static_cast<GamepadButton>(button));
  // If controllers 1 and 2 both hold A and 1 lets go, before and after are both true and no edge
  // is set; when 2 lets go they differ and padUp_ is set.
  if (before != after) (after ? padDown_ : padUp_)[button] = true;
}

void Input::ApplyPadRemoved(int gamepad) {
  Pad* p = FindPad(gamepad, false);
  if (!p) return;
  // Releases go through ApplyPadButton while the slot is still connected, since its before and
  // after test counts connected controllers only. Wiping the slot first would lose the up edges.
  for (int b = 0; b < kPadButtons; ++b)
    if (p->held[b]) ApplyPadButton(gamepad, b, false);
  *p = Pad{};
}

// Updates the pointer's entry, mirrors the mouse pointer into mouse_ and button 0, then records
// the event. Input that returns early changes nothing and does not reach events_.
void Input::ApplyPointer(const PointerInput& in) {
  Pointer* p = Find(in.pointerId);
  switch (in.phase) {
    case TouchPhase::Began:
      if (!p) {
        pointers_.push_back({in.pointerId, in.position, {}, TouchPhase::Began, false, false, false});
        p = &pointers_.back();
      }
      // Zero for an entry just made, as it was created at this position.
      p->delta += in.position - p->position;
      p->position = in.position;
      p->down = true;
      p->began = true;
      p->phase = TouchPhase::Began;
      break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      if (!p) {
        if (in.pointerId != kMousePointer) return;  // a finger that never touched
        pointers_.push_back({in.pointerId, in.position, {}, TouchPhase::Stationary, false, false, false});
        p = &pointers_.back();
      }
      // Deltas add up over the frame: x going 10, 14, 20 gives 4 + 6 = 10.
      p->delta += in.position - p->position;
      p->position = in.position;
      // Began is kept for the rest of the frame even if the pointer moves, so a poll cannot miss
      // it. A move that returns to its starting point sums to zero and reads as Stationary.
      if (p->down && p->phase != TouchPhase::Began)
        p->phase = p->delta == Vector2::zero() ? TouchPhase::Stationary : TouchPhase::Moved;
      break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      if (!p || !p->down) return;  // nothing was pressed
      p->delta += in.position - p->position;
      p->position = in.position;
      // The entry stays listed with down cleared and ended set, which is what GetMouseButtonUp and
      // touchCount look at.
      p->down = false;
      p->ended = true;
      p->phase = in.phase;
      break;
  }
  // A left press comes in as pointer input, so button 0 gets its held state and edges here.
  if (in.pointerId == kMousePointer) {
    mouse_ = in.position;
    if (in.phase == TouchPhase::Began) ApplyMouseButton(0, true);
    if (in.phase == TouchPhase::Ended || in.phase == TouchPhase::Canceled) ApplyMouseButton(0, false);
  }
  events_.push_back(in);
}

}  // namespace ih
