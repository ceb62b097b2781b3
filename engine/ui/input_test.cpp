/*
 * Checks the input state by itself, by injecting keys, pointers and controllers and reading the
 * results back through the polling calls. BeginFrame starts a new input frame: edges such as
 * GetKeyDown last until then, while held state carries over. Between OpenFrame and EndFrame
 * injections are held back, and they become the following frame's input. The state is static, so
 * the fixture resets it around each test, and tests put back other settings they change.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/Input.h"
#include "engine/ui/Screen.h"

namespace ih {
namespace {

// Without a world: frames are begun by hand, as the front end does.
class InputTest : public ::testing::Test {
 protected:
  InputTest() {
    Log::SetConsole(false);
    // Clears what an earlier test in the same process may have left, since Input has no instance
    // to recreate.
    Input::Reset();
  }
  ~InputTest() override {
    Input::Reset();
    Log::SetConsole(true);
  }
};

TEST_F(InputTest, KeysAreDownForOneFrameThenHeldUntilUp) {
  Input::BeginFrame();
  Input::InjectKey(KeyCode::Space, true);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  EXPECT_TRUE(Input::anyKeyDown());
  // The key is already held, so a repeated press must not make a new down edge, which the next
  // frame would otherwise show.
  Input::InjectKey(KeyCode::Space, true);  // a repeat changes nothing
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  EXPECT_TRUE(Input::anyKey());
  Input::BeginFrame();
  Input::InjectKey(KeyCode::Space, false);
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));

  // Pressed and released between two frames: both edges show, nothing stays held.
  Input::InjectKey(KeyCode::A, true);
  // Edges are kept apart from the held state, so a tap shorter than a frame can still be seen by
  // code that polls once a frame.
  Input::InjectKey(KeyCode::A, false);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::A));
  EXPECT_FALSE(Input::GetKey(KeyCode::A));

  // Keys outside the table are ignored.
  Input::InjectKey(KeyCode::Count, true);
  // Count is one past the last key and 999 lies far beyond it, so both the first bad index and a
  // wild one are tried.
  Input::InjectKey(static_cast<KeyCode>(999), true);
  EXPECT_FALSE(Input::GetKey(static_cast<KeyCode>(999)));
}

TEST_F(InputTest, TouchesGoThroughTheirPhasesInPressOrder) {
  Input::BeginFrame();
  Input::InjectPointer(2, TouchPhase::Began, {10, 10});
  Input::InjectPointer(1, TouchPhase::Began, {50, 50});
  ASSERT_EQ(Input::touchCount(), 2);
  // Touches are listed in the order they were pressed, not by finger id.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 2);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);

  Input::BeginFrame();
  Input::InjectPointer(2, TouchPhase::Moved, {14, 13});
  Input::InjectPointer(1, TouchPhase::Moved, {50, 50});  // did not really move
  Touch a = Input::GetTouch(0), b = Input::GetTouch(1);
  EXPECT_EQ(a.phase, TouchPhase::Moved);
  // The delta is the change since the last frame: 14 - 10 = 4 and 13 - 10 = 3.
  EXPECT_EQ(a.deltaPosition, (Vector2{4, 3}));
  EXPECT_EQ(b.phase, TouchPhase::Stationary);

  Input::BeginFrame();
  // No event came for this finger in the new frame, so its phase falls back to Stationary and its
  // delta to zero.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2::zero());
  Input::InjectPointer(2, TouchPhase::Ended, {14, 13});
  // A lifted finger stays in the list for the rest of its frame so that the end can be read. The
  // next BeginFrame removes it and finger 1 moves to index 0.
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Input::BeginFrame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);

  // A finger that never touched does not move or lift; the event system hears nothing of it.
  Input::BeginFrame();
  Input::InjectPointer(7, TouchPhase::Moved, {1, 1});
  Input::InjectPointer(8, TouchPhase::Ended, {1, 1});
  EXPECT_EQ(Input::touchCount(), 1);
  // An ignored event must not be queued either, or the UI would receive a move or a release
  // without a press.
  EXPECT_TRUE(Input::pointerEvents().empty());

  LogCapture log;
  Touch none = Input::GetTouch(5);
  // An index out of range gives a touch that has already ended, and a log message, instead of
  // failing.
  EXPECT_EQ(none.phase, TouchPhase::Ended);
  EXPECT_TRUE(log.Contains("GetTouch(5)"));
}

TEST_F(InputTest, TheMouseIsPointerZeroAndTheFirstFingerActsAsIt) {
  Input::BeginFrame();
  Input::InjectPointer(0, TouchPhase::Moved, {300, 200});  // hover
  EXPECT_EQ(Input::mousePosition(), (Vector3{300, 200, 0}));
  EXPECT_FALSE(Input::GetMouseButton(0));
  // A hovering mouse moves the position but is neither a held button nor a touch.
  EXPECT_EQ(Input::touchCount(), 0);
  Input::InjectPointer(0, TouchPhase::Began, {300, 200});
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  Input::BeginFrame();
  Input::InjectPointer(0, TouchPhase::Ended, {310, 200});
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));

  Input::InjectMouseButton(1, true);
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  EXPECT_FALSE(Input::GetMouseButton(2));
  // There is no button 3, and asking for it simply gives false.
  EXPECT_FALSE(Input::GetMouseButton(3));

  Input::BeginFrame();
  Input::InjectPointer(1, TouchPhase::Began, {40, 40});
  Input::InjectPointer(2, TouchPhase::Began, {80, 80});
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  // The finger pressed first stands in for the mouse, so the position is 40, 40 and not that of
  // the second finger.
  EXPECT_EQ(Input::mousePosition(), (Vector3{40, 40, 0}));
  Input::simulateMouseWithTouches = false;
  EXPECT_FALSE(Input::GetMouseButton(0));
  // The setting is static, so it is restored for later tests.
  Input::simulateMouseWithTouches = true;
}

TEST_F(InputTest, FrontEndEventsMapOntoTheSameInjection) {
  InputEvent down;
  down.type = InputEventType::PointerDown;
  down.pointerId = 1;
  down.position = {5, 6};
  InputEvent key;
  key.type = InputEventType::KeyDown;
  key.key = KeyCode::W;
  InputEvent resize;
  resize.type = InputEventType::WindowResized;
  resize.width = 1280;
  resize.height = 720;
  Input::BeginFrame();
  Input::Inject(down);
  Input::Inject(key);
  Input::Inject(resize);
  EXPECT_EQ(Input::touchCount(), 1);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
  EXPECT_EQ(Screen::width(), 1280);
  // Only the pointer event enters this queue; the key and the resize are applied elsewhere.
  ASSERT_EQ(Input::pointerEvents().size(), 1u);
  EXPECT_EQ(Input::pointerEvents()[0].phase, TouchPhase::Began);

  // Losing the focus lets go of held keys.
  InputEvent lost;
  lost.type = InputEventType::FocusLost;
  Input::BeginFrame();
  Input::Inject(lost);
  EXPECT_FALSE(Input::GetKey(KeyCode::W));
  // A key let go by the loss of focus shows an ordinary up edge, so code waiting for a release is
  // not left hanging.
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
  // The screen size outlives the test, so the resize to 1280 by 720 is undone.
  Screen::SetResolution(1920, 1080, false);
}

TEST_F(InputTest, InjectionsDuringAnOpenFrameWaitForTheNext) {
  Input::OpenFrame();
  Input::InjectKey(KeyCode::E, true);
  Input::InjectPointer(1, TouchPhase::Began, {1, 2});
  // State read during an open frame stays the same from start to end, whatever is injected
  // meanwhile.
  EXPECT_FALSE(Input::GetKey(KeyCode::E));
  EXPECT_EQ(Input::touchCount(), 0);
  // Closing the frame begins the next one and applies what was held back.
  Input::EndFrame();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::E));
  EXPECT_EQ(Input::touchCount(), 1);
  // The world's frame already began the next input frame; the front end's BeginFrame keeps it.
  Input::BeginFrame();
  // If BeginFrame started yet another frame here, the down edge would be lost before anyone had
  // read it.
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::E));
  ASSERT_EQ(Input::pointerEvents().size(), 1u);
}

TEST_F(InputTest, ControllersReadAsOneAndLetGoOfWhatTheyHeldWhenTheyGo) {
  Input::BeginFrame();
  // No connect event is needed: the first axis or button event from an unknown id registers the
  // controller.
  Input::InjectGamepadAxis(7, GamepadAxis::LeftX, 0.3f);
  Input::InjectGamepadAxis(9, GamepadAxis::LeftX, -0.8f);
  Input::InjectGamepadButton(7, GamepadButton::A, true);
  Input::InjectGamepadButton(9, GamepadButton::A, true);
  EXPECT_EQ(Input::gamepadCount(), 2);
  // Compared by distance from zero with the sign kept, so -0.8 wins over 0.3.
  EXPECT_FLOAT_EQ(Input::GetGamepadAxis(GamepadAxis::LeftX), -0.8f) << "the one pushed furthest";
  EXPECT_TRUE(Input::GetGamepadButtonDown(GamepadButton::A));
  EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::B));

  // One of two letting go is no release; the last one going away is, and its axes go with it.
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetGamepadButtonDown(GamepadButton::A));
  Input::InjectGamepadButton(7, GamepadButton::A, false);
  EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::A));
  // The button reads as held while at least one controller holds it, so the up edge waits for the
  // last.
  EXPECT_FALSE(Input::GetGamepadButtonUp(GamepadButton::A));
  InputEvent gone;
  gone.type = InputEventType::GamepadRemoved;
  gone.gamepad = 9;
  Input::Inject(gone);
  EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::A));
  EXPECT_TRUE(Input::GetGamepadButtonUp(GamepadButton::A));
  // With controller 9 gone, the 0.3 from controller 7 is the furthest push left.
  EXPECT_FLOAT_EQ(Input::GetGamepadAxis(GamepadAxis::LeftX), 0.3f);
  EXPECT_EQ(Input::gamepadCount(), 1);

  // Out of range and not a number are refused; a window that loses the focus hears no controller.
  Input::InjectGamepadAxis(7, GamepadAxis::LeftY, 3.f);
  EXPECT_FLOAT_EQ(Input::GetGamepadAxis(GamepadAxis::LeftY), 1.f);
  Input::InjectGamepadAxis(7, GamepadAxis::LeftY, std::nanf(""));
  // Too large a value is clamped, 3 to 1, while a NaN is dropped and the last good value stays.
  EXPECT_FLOAT_EQ(Input::GetGamepadAxis(GamepadAxis::LeftY), 1.f);
  Input::InjectGamepadButton(7, GamepadButton::Start, true);
  InputEvent lost;
  lost.type = InputEventType::FocusLost;
  Input::BeginFrame();
  Input::Inject(lost);
  // Losing the focus forgets the controllers themselves, so their axes return to zero and held
  // buttons show an up edge.
  EXPECT_EQ(Input::gamepadCount(), 0);
  EXPECT_TRUE(Input::GetGamepadButtonUp(GamepadButton::Start));
  EXPECT_FLOAT_EQ(Input::GetGamepadAxis(GamepadAxis::LeftY), 0.f);
}

TEST_F(InputTest, MoreControllersThanSlotsLeaveTheExtraOnesUnheard) {
  Input::BeginFrame();
  // Takes up the slots with ids 0 to kMaxGamepads - 1, so that controller 100 finds none free.
  for (int pad = 0; pad < Input::kMaxGamepads; ++pad) Input::InjectGamepadAxis(pad, GamepadAxis::RightX, 0.1f);
  Input::InjectGamepadButton(100, GamepadButton::Y, true);
  EXPECT_EQ(Input::gamepadCount(), Input::kMaxGamepads);
  EXPECT_FALSE(Input::GetGamepadButton(GamepadButton::Y));
  // A slot that frees up takes the next one.
  Input::InjectGamepadRemoved(0);
  // Sent again because the earlier press was dropped, not kept until a slot became free.
  Input::InjectGamepadButton(100, GamepadButton::Y, true);
  EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::Y));
  // Mid-frame, as for keys: it waits for the next frame.
  Input::OpenFrame();
  Input::InjectGamepadButton(100, GamepadButton::Y, false);
  // The release is waiting, so the button still reads as held until EndFrame.
  EXPECT_TRUE(Input::GetGamepadButton(GamepadButton::Y));
  Input::EndFrame();
  EXPECT_TRUE(Input::GetGamepadButtonUp(GamepadButton::Y));
}

}  // namespace
}  // namespace ih
