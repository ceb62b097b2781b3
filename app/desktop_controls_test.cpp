// Keyboard and game controller on the shipped tutorial ground (flat, the on-screen controls, the car),
// through real SDL events: pushed onto SDL's queue, read by a hidden window as the game's loop reads
// them, and turned into fingers on the on-screen controls. The controller is SDL's virtual one, so no
// hardware is needed; a display is (run under xvfb).
#include <gtest/gtest.h>

#include <cmath>

#include "app/DesktopControls.h"

#ifdef IH_HAS_WINDOW
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "app/testing/AutopilotSceneTest.h"
#include "engine/testing/AllocCounter.h"
#include "engine/math/Mathf.h"
#include "engine/platform/Window.h"
#include "equipment/VehicleItemBase.h"
#include "game/Lazy.h"
#include "app/Autopilot.h"
#include "arcade/main/Player.h"
#include "enemies/EnemyBase.h"
#include "game/Level.h"
#include "game/VehicleItemDefinition.h"
#include "ui/SettingsPopup.h"
#include "vehicle/JoystickSkillButton.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleJoystick.h"
#endif

namespace ih {
namespace {

TEST(DesktopControlsPad, TheStickRestsInsideItsDeadZoneAndReachesFullAtTheRim) {
  struct Case {
    Vector2 raw;
    Vector2 push;
  };
  const float dz = DesktopControls::kPadDeadZone;
  const Case cases[] = {
      {{0.f, 0.f}, {0.f, 0.f}},
      {{dz * 0.99f, 0.f}, {0.f, 0.f}},            // a worn stick's wobble
      {{0.f, -dz}, {0.f, 0.f}},
      {{(1.f + dz) / 2.f, 0.f}, {0.5f, 0.f}},     // halfway out of the dead zone is half a push
      {{0.f, 1.f}, {0.f, 1.f}},
      {{0.6f, 0.8f}, {0.6f, 0.8f}},               // the rim, diagonally: the direction is kept
      {{1.f, 1.f}, {0.70710677f, 0.70710677f}},  // a square gate's corner is no further than the rim
  };
  for (const Case& c : cases) {
    Vector2 p = DesktopControls::PadStick(c.raw);
    EXPECT_NEAR(p.x, c.push.x, 1e-4f) << c.raw.x << "," << c.raw.y;
    EXPECT_NEAR(p.y, c.push.y, 1e-4f) << c.raw.x << "," << c.raw.y;
  }
}

#ifdef IH_HAS_WINDOW

// A hidden window whose SDL events feed Input as the game's loop feeds them, and the desktop controls.
class DesktopTest : public AutopilotSceneTest {
 protected:
  void SetUp() override {
    AutopilotSceneTest::SetUp();
    if (!Window::DisplayAvailable()) GTEST_SKIP() << "no display: run under xvfb-run";
    WindowConfig wc;
    wc.hidden = true;
    wc.vsync = false;
    std::string error;
    window = Window::Create(wc, error);
    if (!window) GTEST_SKIP() << "no window: " << error;
    desk = InstallDesktopControls(*world);
  }
  void TearDown() override {
    if (pad) SDL_JoystickClose(pad);
    if (padIndex >= 0) SDL_JoystickDetachVirtual(padIndex);
    world.reset();
    window.reset();
    AutopilotSceneTest::TearDown();
  }

  // One frame of the game's loop: the window's events into Input, then the world.
  void Frame() {
    for (const InputEvent& e : window->PollEvents()) Input::Inject(e);
    world->Tick(1.f / 60.f);
  }
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60.f + 0.5f); ++i) Frame();
  }
  void Key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(window->sdlWindow());
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  void Tap(SDL_Keycode key) {
    Key(key, true);
    Frame();
    Key(key, false);
    Frame();
  }

  // A controller plugged in: SDL's virtual one, with the standard layout.
  void PlugInPad() {
    // SDL drops controller events while none of its windows has the focus, and a hidden one never does.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test pad";
    padIndex = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(padIndex, 0) << SDL_GetError();
    pad = SDL_JoystickOpen(padIndex);
    ASSERT_NE(pad, nullptr) << SDL_GetError();
    // Triggers rest fully released (a virtual axis starts at its middle).
    PadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    Frame();
    ASSERT_EQ(window->gamepadCount(), 1) << "the window opened it as it arrived";
  }
  void PadAxis(SDL_GameControllerAxis axis, int value) {
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(pad, axis, static_cast<Sint16>(std::clamp(value, -32768, 32767))), 0);
  }
  void PadButton(SDL_GameControllerButton button, bool down) {
    ASSERT_EQ(SDL_JoystickSetVirtualButton(pad, button, down ? 1 : 0), 0);
  }

  std::unique_ptr<Window> window;
  DesktopControls* desk = nullptr;
  SDL_Joystick* pad = nullptr;
  int padIndex = -1;
};

// A level without its waves: the car, the on-screen controls, the HUD and the ground.
class DesktopControlsTest : public DesktopTest {
 protected:
  void SetUp() override {
    DesktopTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(world->LoadSceneNow("Level"));
    Frames(2);
    ASSERT_TRUE(Lazy::playerVehicle);
    car = Lazy::playerVehicle.get();
    controls = dynamic_cast<VehicleJoystick*>(car->joystick.get());
    ASSERT_NE(controls, nullptr);
    // No waves: the car has the ground to itself.
    ASSERT_TRUE(Lazy::level);
    Lazy::level->StopAllCoroutines();
    for (const Ref<EnemyBase>& e : Lazy::level->enemies)
      if (e) Destroy(&e->gameObject());
    Lazy::level->enemies.clear();
    Frames(1);
    // The autopilot's ring round the level's ground: clear of the headquarters and the edges.
    WaypointGoal ring;
    AutopilotView view;
    view.car = car;
    view.controls = controls;
    AutopilotIntent intent;
    ASSERT_TRUE(ring.Plan(view, intent));
    course.assign(ring.points().begin(), ring.points().begin() + 3);
  }

  // Which way the stick must point for the car to head for `target`: up is away from the camera.
  Vector2 StickTowards(Vector3 target) const {
    Vector3 at = car->transform().position();
    float heading = std::atan2(target.x - at.x, target.z - at.z) * Mathf::Rad2Deg;
    float cameraYaw = Lazy::mainCameraTransform ? Lazy::mainCameraTransform->rotation().eulerAngles().y : 0.f;
    float a = (90.f - heading + cameraYaw) * Mathf::Deg2Rad;
    return {std::cos(a), std::sin(a)};
  }
  float FlatDistance(Vector3 target) const {
    Vector3 at = car->transform().position();
    return std::hypot(target.x - at.x, target.z - at.z);
  }
  VehicleItemBase* FireButtonGun() const {
    for (VehicleItemBase* item : car->GetComponentsInChildren<VehicleItemBase>(true))
      if (item->activateWithFireButton) return item;
    return nullptr;
  }

  Vehicle* car = nullptr;
  VehicleJoystick* controls = nullptr;
  std::vector<Vector3> course;  // three points, the first ahead of the car
};

TEST_F(DesktopControlsTest, TheKeyboardDrivesTheCarRoundItsWaypointsAndFires) {
  // The keys a player holds for a direction: one or two of W, A, S, D, eight ways round.
  struct Held {
    bool w = false, a = false, s = false, d = false;
  } held;
  auto hold = [&](SDL_Keycode key, bool& now, bool want) {
    if (now != want) Key(key, want);
    now = want;
  };
  int reached = 0;
  bool moved = false;
  for (int frame = 0; frame < 60 * 40 && reached < static_cast<int>(course.size()); ++frame) {
    if (FlatDistance(course[static_cast<size_t>(reached)]) < 6.f) ++reached;
    if (reached == static_cast<int>(course.size())) break;
    Vector2 v = StickTowards(course[static_cast<size_t>(reached)]);
    const float sector = 0.383f;  // sin 22.5°
    hold(SDLK_w, held.w, v.y > sector);
    hold(SDLK_s, held.s, v.y < -sector);
    hold(SDLK_d, held.d, v.x > sector);
    hold(SDLK_a, held.a, v.x < -sector);
    Frame();
    moved |= controls->Direction().sqrMagnitude() > 0.9f;
  }
  EXPECT_EQ(reached, 3) << "the car went round all three points";
  EXPECT_TRUE(moved) << "the stick went all the way over";
  EXPECT_FALSE(car->VehicleBreak()) << "the first push let the brake go, as a touch does";

  // Space holds the fire button.
  VehicleItemBase* gun = FireButtonGun();
  ASSERT_NE(gun, nullptr) << "the car carries a fire-button weapon";
  Key(SDLK_SPACE, true);
  Run(0.1f);
  EXPECT_FLOAT_EQ(controls->fire, 1.f);
  EXPECT_TRUE(gun->active);
  Key(SDLK_SPACE, false);
  Run(0.1f);
  EXPECT_FLOAT_EQ(controls->fire, 0.f);
  EXPECT_FALSE(gun->active);

  // Letting go of every key is lifting the thumb off the stick: the car brakes.
  hold(SDLK_w, held.w, false);
  hold(SDLK_a, held.a, false);
  hold(SDLK_s, held.s, false);
  hold(SDLK_d, held.d, false);
  Run(0.1f);
  EXPECT_EQ(controls->Direction(), Vector2::zero());
  EXPECT_TRUE(car->VehicleBreak());
}

TEST_F(DesktopControlsTest, TheControllerDrivesTheCarRoundItsWaypointsAndFires) {
  PlugInPad();
  int reached = 0;
  for (int frame = 0; frame < 60 * 40 && reached < static_cast<int>(course.size()); ++frame) {
    if (FlatDistance(course[static_cast<size_t>(reached)]) < 6.f) ++reached;
    if (reached == static_cast<int>(course.size())) break;
    Vector2 v = StickTowards(course[static_cast<size_t>(reached)]);
    // SDL counts the stick's y downwards.
    PadAxis(SDL_CONTROLLER_AXIS_LEFTX, static_cast<int>(v.x * 32767.f));
    PadAxis(SDL_CONTROLLER_AXIS_LEFTY, static_cast<int>(-v.y * 32767.f));
    Frame();
  }
  EXPECT_EQ(reached, 3) << "the car went round all three points";

  VehicleItemBase* gun = FireButtonGun();
  ASSERT_NE(gun, nullptr);
  PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  Run(0.1f);
  EXPECT_FLOAT_EQ(controls->fire, 1.f) << "the right trigger holds the fire button";
  EXPECT_TRUE(gun->active);
  PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  Run(0.1f);
  EXPECT_FLOAT_EQ(controls->fire, 0.f);

  // A small wobble of the stick is no push; unplugging lets go of everything it held.
  PadButton(SDL_CONTROLLER_BUTTON_A, true);
  PadAxis(SDL_CONTROLLER_AXIS_LEFTX, 3000);
  PadAxis(SDL_CONTROLLER_AXIS_LEFTY, 0);
  Run(0.1f);
  EXPECT_EQ(controls->Direction(), Vector2::zero());
  EXPECT_FLOAT_EQ(controls->fire, 1.f) << "A holds the fire button too";
  SDL_JoystickClose(pad);
  pad = nullptr;
  ASSERT_EQ(SDL_JoystickDetachVirtual(padIndex), 0);
  padIndex = -1;
  Run(0.1f);
  EXPECT_EQ(window->gamepadCount(), 0);
  EXPECT_FLOAT_EQ(controls->fire, 0.f) << "the unplugged controller's button let go";
}

TEST_F(DesktopControlsTest, KeysPushTheStickGraduallyAndDiagonalsNoFurtherThanAStraightKey) {
  Key(SDLK_w, true);
  Key(SDLK_d, true);
  Frame();  // the keys arrive
  Frame();  // the finger moves
  EXPECT_GT(desk->push().magnitude(), 0.f);
  EXPECT_LT(desk->push().magnitude(), 0.3f) << "a tap steers gently";
  Run(DesktopControls::kRampSeconds + 0.1f);
  EXPECT_NEAR(desk->push().x, 0.7071f, 1e-3f);
  EXPECT_NEAR(desk->push().y, 0.7071f, 1e-3f);
  EXPECT_NEAR(controls->Direction().magnitude(), 1.f, 0.02f) << "the on-screen stick is as far over";
  EXPECT_GT(controls->Direction().x, 0.6f);
  EXPECT_GT(controls->Direction().y, 0.6f);
  // Arrows are the same keys.
  Key(SDLK_w, false);
  Key(SDLK_d, false);
  Key(SDLK_LEFT, true);
  Run(0.5f);
  EXPECT_NEAR(controls->Direction().x, -1.f, 0.02f);
  EXPECT_NEAR(controls->Direction().y, 0.f, 0.02f);
}

TEST_F(DesktopControlsTest, ASkillKeyDoesWhatATapWouldAndNothingWhileTheSkillRefills) {
  // A new player starts with a skill in the first slot; the listener stands in for the skill itself.
  JoystickSkillButton* skill = controls->skillButtons[0].get();
  ASSERT_TRUE(skill && skill->definition);
  VehicleItemDefinitionBase* blast = skill->definition.get();
  blast->set_OwnedCount(3);
  int started = 0;
  controls->SetSkill1(blast, [&](JoystickSkillButtonState s) { started += s == JoystickSkillButtonState::DurationStart; });
  Run(1.f);
  ASSERT_LT(skill->Cooldown(), 100.f) << "still refilling";
  Tap(SDLK_1);
  Run(0.1f);
  EXPECT_EQ(blast->OwnedCount(), 3) << "a button that is refilling takes no tap, and no key";
  EXPECT_EQ(started, 0);

  Run(skill->cooldown);
  ASSERT_FLOAT_EQ(skill->Cooldown(), 100.f);
  Tap(SDLK_1);
  Run(0.1f);
  EXPECT_EQ(blast->OwnedCount(), 2);
  EXPECT_EQ(started, 1);
  Tap(SDLK_2);
  Run(0.1f);
  EXPECT_EQ(started, 1) << "the second skill's button is hidden: no skill there";
}

TEST_F(DesktopControlsTest, EscapeOpensAndClosesTheSettingsAndNoKeyReachesTheControlsUnderThem) {
  Key(SDLK_w, true);
  Run(0.5f);
  ASSERT_GT(controls->Direction().sqrMagnitude(), 0.5f);
  Tap(SDLK_ESCAPE);
  Run(0.5f);  // it grows in on real time
  ASSERT_EQ(FindObjectsOfType<SettingsPopup>().size(), 1u);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.f) << "the game paused";
  EXPECT_EQ(controls->Direction(), Vector2::zero()) << "the thumb left the stick for the pause button";

  // Under the popup the keys do what a touch could: nothing.
  Key(SDLK_SPACE, true);
  Run(0.2f);
  EXPECT_FLOAT_EQ(controls->fire, 0.f);
  EXPECT_EQ(controls->Direction(), Vector2::zero());
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.f);
  Key(SDLK_SPACE, false);

  // A quick tap, down and up between two frames, closes it too.
  Key(SDLK_ESCAPE, true);
  Key(SDLK_ESCAPE, false);
  Run(0.5f);
  EXPECT_TRUE(FindObjectsOfType<SettingsPopup>().empty()) << "closed";
  // W has stayed held: with the popup gone the thumb finds the stick again, which resumes the game.
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
  EXPECT_GT(controls->Direction().sqrMagnitude(), 0.5f);
}

// Counts what is allocated between two points of the frame: one probe runs just before the desktop
// controls' hooks, one just after.
struct AllocationProbe : WorldSystem {
  AllocationProbe(uint64_t& total, bool start) : total(total), start(start) {}
  void Mark() {
    if (start) begun = ih::testing::AllocationCount();
    else if (counting) total += ih::testing::AllocationCount() - begun;
  }
  void OnBeforeUpdate() override { Mark(); }
  void OnEndOfFrame() override { Mark(); }
  uint64_t& total;
  bool start;
  static inline uint64_t begun = 0;
  static inline bool counting = false;
};

TEST_F(DesktopControlsTest, AWarmFrameOfKeyDrivingAllocatesNothing) {
  uint64_t allocations = 0;
  world->AddSystem(std::make_unique<AllocationProbe>(allocations, true), 10000);
  world->AddSystem(std::make_unique<AllocationProbe>(allocations, false), 10002);
  // Steering round and round with turbo held and fire in bursts: the thumb moves on the stick every
  // frame, and another goes down on the fire button (where the reach is checked) at every turn.
  Key(SDLK_w, true);
  Key(SDLK_SPACE, true);
  Key(SDLK_LSHIFT, true);
  Run(1.f);
  const SDL_Keycode turn[] = {SDLK_d, SDLK_s, SDLK_a, SDLK_w};
  int presses = 0;
  for (int round = 0; round < 3; ++round)
    for (SDL_Keycode k : turn) {
      Key(k, true);
      Key(SDLK_SPACE, true);
      for (int i = 0; i < 15; ++i) {
        if (i == 10) Key(SDLK_SPACE, false);
        AllocationProbe::counting = round > 0;
        const bool firing = controls->fire > 0.f;
        Frame();
        presses += round > 0 && !firing && controls->fire > 0.f;
      }
      Key(k, false);
    }
  AllocationProbe::counting = false;
  EXPECT_EQ(allocations, 0u);
  EXPECT_GE(presses, 8) << "the fire finger went down at every turn of the measured rounds";
}

TEST_F(DesktopTest, InTheTownTheArrowsWalkTheFigureAndWASDAreLeftToTheDeveloperKeys) {
  ASSERT_TRUE(world->LoadSceneNow("Arcade"));
  Frames(10);
  ASSERT_TRUE(Lazy::player);
  Transform& figure = Lazy::player->transform();
  auto walked = [&](SDL_Keycode key) {
    Vector3 from = figure.position();
    Key(key, true);
    Run(1.f);
    Key(key, false);
    Run(0.5f);
    Vector3 to = figure.position();
    return std::hypot(to.x - from.x, to.z - from.z);
  };
  EXPECT_GT(walked(SDLK_RIGHT), 1.f);
  EXPECT_GT(walked(SDLK_UP), 1.f);
  EXPECT_LT(walked(SDLK_d), 0.05f) << "D takes money from a pile in the town; it does not walk";
}

#endif  // IH_HAS_WINDOW

}  // namespace
}  // namespace ih
