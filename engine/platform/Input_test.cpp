/*
 * Feeds hand-built SDL events to an InputTranslator and compares what comes out, written as short
 * strings, with the expected sequence. Builders fill in the fields the translator reads, Feed runs
 * a batch through one translator, and Describe turns each result into text. The translator keeps
 * state between events, so the order within a batch is part of the test, and a later Feed on the
 * same object continues from where the earlier one stopped. The last test covers the key names
 * alone.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/platform/InputTranslator.h"

namespace ih {
namespace {

// The defaults describe a left click of an ordinary mouse; tests override `button` or `which` to
// reach the filters in Translate.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.x = x;
  e.button.y = y;
  e.button.button = button;
  e.button.which = which;
  return e;
}
SDL_Event MouseMove(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.which = which;
  return e;
}
// Takes x and y as fractions of the window, measured from the top-left, as SDL delivers touches.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.repeat = repeat;
  return e;
}
// Takes the raw 16-bit reading; scaling, clamping and the sign flip are left to the translator
// under test.
SDL_Event PadAxis(SDL_JoystickID pad, SDL_GameControllerAxis axis, Sint16 value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = pad;
  e.caxis.axis = static_cast<Uint8>(axis);
  e.caxis.value = value;
  return e;
}
SDL_Event PadButton(Uint32 type, SDL_JoystickID pad, int button) {
  SDL_Event e{};
  e.type = type;
  e.cbutton.which = pad;
  e.cbutton.button = static_cast<Uint8>(button);
  return e;
}
// The meaning of `which` depends on the type: a device index for an arrival, an instance id for a
// removal.
SDL_Event PadDevice(Uint32 type, Sint32 which) {
  SDL_Event e{};
  e.type = type;
  e.cdevice.which = which;
  return e;
}
SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

// Compact form of an event for comparing whole sequences.
std::string Describe(const InputEvent& e) {
  // One decimal is enough to show the half-pixel offset of mouse positions, and rounding hides
  // float noise from the string comparison.
  auto pos = [&] {
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%.1f,%.1f)", e.position.x, e.position.y);
    return std::string(buf);
  };
  switch (e.type) {
    case InputEventType::PointerDown: return "down " + std::to_string(e.pointerId) + " " + pos();
    case InputEventType::PointerMove:
      // Only moves spell out the pressed flag, since they occur both with and without a button
      // held. For down and up the flag is not compared.
      return "move " + std::to_string(e.pointerId) + " " + pos() + (e.pressed ? " held" : "");
    case InputEventType::PointerUp: return "up " + std::to_string(e.pointerId) + " " + pos();
    case InputEventType::KeyDown: return "key down " + std::string(KeyCodes::Name(e.key));
    case InputEventType::KeyUp: return "key up " + std::string(KeyCodes::Name(e.key));
    case InputEventType::WindowResized: return "resized " + std::to_string(e.width) + "x" + std::to_string(e.height);
    case InputEventType::FocusLost: return "focus lost";
    case InputEventType::FocusGained: return "focus gained";
    case InputEventType::Minimized: return "minimized";
    case InputEventType::Restored: return "restored";
    case InputEventType::QuitRequested: return "quit";
    case InputEventType::GamepadAdded: return "pad " + std::to_string(e.gamepad) + " added";
    case InputEventType::GamepadRemoved: return "pad " + std::to_string(e.gamepad) + " removed";
    case InputEventType::GamepadAxisMoved: {
      char buf[64];
      // Two decimals absorb the uneven scale: 16384 / 32767 is slightly over a half and prints as
      // 0.50.
      std::snprintf(buf, sizeof buf, "pad %d axis %d %.2f", e.gamepad, static_cast<int>(e.axis), e.value);
      return buf;
    }
    case InputEventType::GamepadButtonDown:
    case InputEventType::GamepadButtonUp:
      return "pad " + std::to_string(e.gamepad) + " button " + std::to_string(static_cast<int>(e.button)) +
             (e.type == InputEventType::GamepadButtonDown ? " down" : " up");
  }
  return "?";
}

// All events go into one vector before any is described, so a dropped event simply leaves no
// string. The translator is taken by reference and keeps its held buttons, fingers and window
// state for the next call.
std::vector<std::string> Feed(InputTranslator& t, const std::vector<SDL_Event>& events) {
  std::vector<InputEvent> out;
  for (const SDL_Event& e : events) t.Translate(e, out);
  std::vector<std::string> text;
  for (const InputEvent& e : out) text.push_back(Describe(e));
  return text;
}

using Strings = std::vector<std::string>;

TEST(InputTranslator, MouseIsPointerZeroInPixelsFromTheBottom) {
  InputTranslator t;
  t.SetSizes(800, 600, 800, 600);
  // In a 600-pixel-high window, y = 20 becomes 600 - 20.5 = 579.5, and the bottom row 599 becomes
  // 0.5. The first move comes before the press and so lacks "held"; the second comes after it and
  // has it.
  EXPECT_EQ(Feed(t, {MouseMove(10, 20), MouseButton(SDL_MOUSEBUTTONDOWN, 0, 0), MouseMove(799, 599),
                    MouseButton(SDL_MOUSEBUTTONUP, 799, 599)}),
            (Strings{"move 0 (10.5,579.5)", "down 0 (0.5,599.5)",
                     "move 0 (799.5,0.5) held", "up 0 (799.5,0.5)"}));
}

TEST(InputTranslator, HighDpiScalesWindowUnitsToPixels) {
  InputTranslator t;
  t.SetSizes(640, 360, 1280, 720);
  // Both paths must land in the same pixel space. The mouse goes through the factor 2: 100.5 * 2 =
  // 201 and 720 - 50.5 * 2 = 619. The finger skips window units: 0.25 * 1280 = 320 and 0.75 * 720
  // = 540.
  EXPECT_EQ(Feed(t, {MouseButton(SDL_MOUSEBUTTONDOWN, 100, 50), Finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f)}),
            (Strings{"down 0 (201.0,619.0)", "down 1 (320.0,540.0)"}));
}

TEST(InputTranslator, OnlyTheLeftButtonOfARealMouseCounts) {
  InputTranslator t;
  t.SetSizes(100, 100, 100, 100);
  // The rejected presses must also leave the remembered button state alone. If the right button or
  // the touch copy set it, the final left up would count as a change and appear in the output.
  EXPECT_EQ(Feed(t, {MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT),
                    MouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                    MouseMove(6, 6, SDL_TOUCH_MOUSEID), MouseButton(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_MIDDLE),
                    // An up without a down (pressed outside, released over the window) is no click.
                    MouseButton(SDL_MOUSEBUTTONUP, 5, 5)}),
            Strings{});
}

TEST(InputTranslator, FingersTakeTheLowestFreePointerIds) {
  InputTranslator t;
  t.SetSizes(100, 100, 100, 100);
  // Finger 1001 takes id 1 and 1002 takes id 2. Lifting 1001 frees id 1, which 1003 then gets
  // while 1002 still holds its own. Finger 4242 never went down, so its motion and up find no slot
  // and yield nothing.
  EXPECT_EQ(Feed(t, {Finger(SDL_FINGERDOWN, 1001, 0.1f, 0.1f), Finger(SDL_FINGERDOWN, 1002, 0.5f, 0.5f),
                    Finger(SDL_FINGERMOTION, 1002, 0.6f, 0.5f), Finger(SDL_FINGERUP, 1001, 0.1f, 0.2f),
                    Finger(SDL_FINGERDOWN, 1003, 0.9f, 0.9f), Finger(SDL_FINGERMOTION, 4242, 0.f, 0.f),
                    Finger(SDL_FINGERUP, 4242, 0.f, 0.f)}),
            (Strings{"down 1 (10.0,90.0)", "down 2 (50.0,50.0)",
                     "move 2 (60.0,50.0) held", "up 1 (10.0,80.0)",
                     "down 1 (90.0,10.0)"}));
}

TEST(InputTranslator, KeysMapAndRepeatsAreDropped) {
  InputTranslator t;
  // No SetSizes is needed, as key events carry no position. The repeat of W is dropped by its
  // flag, F7 because it has no KeyCode, and the keypad Enter comes out as Return.
  EXPECT_EQ(Feed(t, {Key(SDL_KEYDOWN, SDLK_w), Key(SDL_KEYDOWN, SDLK_w, 1), Key(SDL_KEYUP, SDLK_w),
                    Key(SDL_KEYDOWN, SDLK_F7), Key(SDL_KEYDOWN, SDLK_KP_ENTER)}),
            (Strings{"key down W", "key up W", "key down Return"}));

  struct Case {
    SDL_Keycode sdl;
    KeyCode key;
  };
  // The first and last letter and digit check both ends of the ranges that are mapped by offset;
  // F1 stands for a key without a mapping.
  const Case cases[] = {{SDLK_a, KeyCode::A},          {SDLK_z, KeyCode::Z},          {SDLK_0, KeyCode::Alpha0},
                        {SDLK_9, KeyCode::Alpha9},     {SDLK_UP, KeyCode::UpArrow},   {SDLK_DOWN, KeyCode::DownArrow},
                        {SDLK_LEFT, KeyCode::LeftArrow}, {SDLK_RIGHT, KeyCode::RightArrow},
                        {SDLK_SPACE, KeyCode::Space},  {SDLK_ESCAPE, KeyCode::Escape}, {SDLK_RETURN, KeyCode::Return},
                        {SDLK_LSHIFT, KeyCode::LeftShift}, {SDLK_F11, KeyCode::F11}, {SDLK_F1, KeyCode::None}};
  for (const Case& c : cases) EXPECT_EQ(KeyCodeFromSdl(c.sdl), c.key) << SDL_GetKeyName(c.sdl);
}

TEST(InputTranslator, ControllerAxesComeInGameUnitsAndButtonsPassThrough) {
  // One reading for each rule: -32768 clamps to -1.00, the stick's y changes sign so that up is
  // 1.00, and the trigger at -200 is lifted to 0.00. The arrival yields no string, while the
  // removal does.
  InputTranslator t;
  // Axis numbers: 0 LeftX, 1 LeftY, 4 LeftTrigger, 5 RightTrigger; buttons: 0 A, 6 Start.
  EXPECT_EQ(Feed(t, {PadDevice(SDL_CONTROLLERDEVICEADDED, 0),  // the window opens it and says so
                    PadAxis(3, SDL_CONTROLLER_AXIS_LEFTX, 32767), PadAxis(3, SDL_CONTROLLER_AXIS_LEFTX, -32768),
                    PadAxis(3, SDL_CONTROLLER_AXIS_LEFTY, -32768),  // pushed up: SDL counts down
                    PadAxis(3, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 16384),
                    PadAxis(3, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -200),  // a trigger never reads below rest
                    PadButton(SDL_CONTROLLERBUTTONDOWN, 3, SDL_CONTROLLER_BUTTON_A),
                    PadButton(SDL_CONTROLLERBUTTONUP, 3, SDL_CONTROLLER_BUTTON_START),
                    PadButton(SDL_CONTROLLERBUTTONDOWN, 3, SDL_CONTROLLER_BUTTON_MISC1),  // not read
                    PadDevice(SDL_CONTROLLERDEVICEREMOVED, 3)}),
            (Strings{"pad 3 axis 0 1.00", "pad 3 axis 0 -1.00", "pad 3 axis 1 1.00", "pad 3 axis 5 0.50",
                     "pad 3 axis 4 0.00", "pad 3 button 0 down", "pad 3 button 6 up", "pad 3 removed"}));
}

TEST(InputTranslator, WindowStateChangesAreReportedOnce) {
  InputTranslator t;
  t.SetSizes(800, 600, 800, 600);
  // Marks 800x600 as already reported. Without this call the reported size would still be -1 and
  // the next event would come out as a resize.
  t.AcknowledgeSize();
  std::vector<InputEvent> out;
  t.Translate(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), out);
  EXPECT_TRUE(out.empty()) << "the size the engine already knows";
  // Window and drawable sizes differ on purpose: the event must carry the pixels, 2048x1536. The
  // second size event then matches the reported size and is dropped, like the repeated minimize
  // and restore.
  t.SetSizes(1024, 768, 2048, 1536);
  EXPECT_EQ(Feed(t, {WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED),
                    WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_MINIMIZED),
                    WindowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent(SDL_WINDOWEVENT_RESTORED),
                    WindowEvent(SDL_WINDOWEVENT_RESTORED), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)}),
            (Strings{"resized 2048x1536", "focus lost", "minimized", "restored", "focus gained"}));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  EXPECT_EQ(Feed(t, {quit}), Strings{"quit"});
}

TEST(KeyCodes, NamesRoundTrip) {
  // Walks each value below Count. A lookup returns a single code, so two codes sharing a name
  // would make one of them fail here.
  for (int i = 0; i < static_cast<int>(KeyCode::Count); ++i) {
    KeyCode k = static_cast<KeyCode>(i);
    EXPECT_EQ(KeyCodes::FromName(KeyCodes::Name(k)), k);
  }
  EXPECT_EQ(KeyCodes::FromName("Alpha1"), KeyCode::Alpha1);
  // Lookup is case-sensitive, and a name it does not know gives None.
  EXPECT_EQ(KeyCodes::FromName("alpha1"), KeyCode::None);
}

}  // namespace
}  // namespace ih
