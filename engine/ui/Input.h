#pragma once
// Keys, mouse and touches as game code reads them, and the one way they get in: the desktop front end and
// the headless autopilot both inject what happened, so the autopilot drives the UI exactly as a mouse or
// a finger would.
//
// Feeding, once per frame before World::Tick:
//   Input::BeginFrame();
//   Input::InjectPointer(1, TouchPhase::Began, {200, 150});   // finger 1 touches
//   Input::InjectKey(KeyCode::Space, true);
//   world.Tick(dt);
// What is injected between frames holds for the whole next frame. Something injected during a frame
// (an autopilot behaviour's Update) is held back for the next frame, so every reader sees it the same.
// The world ends each input frame itself; BeginFrame only matters when there is no world ticking.
#include <cstdint>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/ui/Gamepad.h"
#include "engine/ui/InputEvent.h"
#include "engine/ui/KeyCode.h"

namespace ih {

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;  // since the previous frame
  TouchPhase phase = TouchPhase::Ended;
  int tapCount = 1;
};

// One injected pointer change, in order, as the event system consumes them.
struct PointerInput {
  int pointerId;
  TouchPhase phase;
  Vector2 position;
};

class Input {
 public:
  // Pointer 0 is the mouse (its left button); fingers are 1, 2, …
  static constexpr int kMousePointer = 0;

  // ---- reading
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  static bool anyKey();      // a key or a mouse button held
  static bool anyKeyDown();  // pressed this frame

  static int touchCount();
  // Touches in the order they began; an index out of range logs an error and reads an ended touch.
  static Touch GetTouch(int index);

  // 0 left, 1 right, 2 middle. With simulateMouseWithTouches the first finger down also acts as the
  // left button, and the mouse position follows it.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector3 mousePosition();
  static inline bool simulateMouseWithTouches = true;

  // Game controllers, all of them read as one: a button is held while any controller holds it, an
  // axis reads the controller pushing it furthest. Sticks -1..1 with y up, triggers 0..1, raw (no dead
  // zone: what counts as resting is the reader's choice).
  static float GetGamepadAxis(GamepadAxis axis);
  static bool GetGamepadButton(GamepadButton button);
  static bool GetGamepadButtonDown(GamepadButton button);
  static bool GetGamepadButtonUp(GamepadButton button);
  static int gamepadCount();

  // ---- feeding
  static void BeginFrame();
  // Began presses (the mouse's left button, or a finger touching); Moved with the mouse up is hover.
  static void InjectPointer(int pointerId, TouchPhase phase, Vector2 position);
  static void InjectKey(KeyCode key, bool down);
  // Right and middle buttons; the left button is pointer 0.
  static void InjectMouseButton(int button, bool down);
  // `gamepad` tells controllers apart (any number; the window uses SDL's instance ids). At most kMaxGamepads at once; a
  // controller seen for the first time by one of these is connected.
  static constexpr int kMaxGamepads = 4;
  static void InjectGamepadAxis(int gamepad, GamepadAxis axis, float value);
  static void InjectGamepadButton(int gamepad, GamepadButton button, bool down);
  // Whatever it held is released.
  static void InjectGamepadRemoved(int gamepad);
  // The front end's event queue, as is (pointer and key events; the rest is not input's business).
  static void Inject(const InputEvent& e);
  // Everything released and forgotten (a new world starts with this).
  static void Reset();

  // ---- for the event system and the frame loop
  // This frame's pointer changes, in the order they happened.
  static const std::vector<PointerInput>& pointerEvents() { return events_; }
  // The frame is being read: injections wait for the next one from now on.
  static void OpenFrame() { midFrame_ = true; }
  // Clears this frame's edges and lets the held-back injections in.
  static void EndFrame();

 private:
  struct Pointer {
    int id;
    Vector2 position;
    Vector2 delta;
    TouchPhase phase;
    bool down;
    bool began;  // this frame
    bool ended;  // this frame
  };
  struct Held {
    enum class Kind : uint8_t { Pointer, Key, MouseButton, PadAxis, PadButton, PadRemoved } kind;
    PointerInput pointer;
    KeyCode key;
    int button;  // mouse button, or the pad's axis or button
    bool down;
    int gamepad = -1;
    float value = 0.f;
  };
  static constexpr int kPadAxes = static_cast<int>(GamepadAxis::Count);
  static constexpr int kPadButtons = static_cast<int>(GamepadButton::Count);
  struct Pad {  // zero is a free slot
    bool connected;
    int id;
    float axes[kPadAxes];
    bool held[kPadButtons];
  };
  static void Advance();
  static void ApplyPointer(const PointerInput& p);
  static void ApplyKey(KeyCode key, bool down);
  static void ApplyMouseButton(int button, bool down);
  static void ApplyPadAxis(int gamepad, int axis, float value);
  static void ApplyPadButton(int gamepad, int button, bool down);
  static void ApplyPadRemoved(int gamepad);
  static Pad* FindPad(int gamepad, bool connect);
  static Pointer* Find(int id);
  static const Pointer* PrimaryTouch();

  static constexpr int kKeys = static_cast<int>(KeyCode::Count);
  static inline bool keyHeld_[kKeys] = {};
  static inline bool keyDown_[kKeys] = {};
  static inline bool keyUp_[kKeys] = {};
  static inline bool buttonHeld_[3] = {};
  static inline bool buttonDown_[3] = {};
  static inline bool buttonUp_[3] = {};
  static inline Pad pads_[kMaxGamepads];
  static inline bool padDown_[kPadButtons] = {};
  static inline bool padUp_[kPadButtons] = {};
  static inline std::vector<Pointer> pointers_;  // in the order they began
  static inline std::vector<PointerInput> events_;
  static inline std::vector<Held> held_;
  static inline Vector2 mouse_;
  static inline bool midFrame_ = false;
  static inline bool advancedByFrame_ = false;
};

}  // namespace ih
