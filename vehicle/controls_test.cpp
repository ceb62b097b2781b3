// The on-screen controls driven by pointer events the way a thumb drives them, and the skill button's
// timing and unit counting.
#include <gtest/gtest.h>

#include <vector>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "equipment/VehicleItemBase.h"
#include "game/Lazy.h"
#include "game/VehicleItemDefinition.h"
#include "vehicle/Joystick.h"
#include "vehicle/JoystickSkillButton.h"
#include "vehicle/PointerPressEvents.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleJoystick.h"
#include "vehicle/testing/VehicleTest.h"

namespace ih {
namespace {

// The cast is unchecked, so pass an object whose transform is a RectTransform, as UI objects have.
RectTransform* Rect(GameObject* go) { return static_cast<RectTransform*>(&go->transform()); }

// Puts a racer on the ground with a full set of controls. The controls come first because the game
// manager and the car are both given the stick; the car is then made the player's vehicle.
class ControlsTest : public VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    Ground();
    c = MakeControls();
    MakeGameManager(c.stick);
    car = MakeRacer({0, -0.05f, 0}, c.stick);
    Lazy::playerVehicle = car;
  }
  Controls c;
  Vehicle* car = nullptr;
};

// Follows one finger on the stick through press, drag, drag past the rim and release, with a
// second finger on the turbo. The release must put back base, knob, direction, gear, turbo and
// brake together.
TEST_F(ControlsTest, TheBaseJumpsUnderTheFingerAndGoesBackToRestOnRelease) {
  EXPECT_EQ(c.background->anchoredPosition(), VehicleJoystick::kRestPosition);
  ASSERT_TRUE(car->VehicleBreak());
  Down(1, {700, 600});
  EXPECT_EQ(c.background->anchoredPosition(), (Vector2{700, 600}));
  EXPECT_FALSE(car->VehicleBreak()) << "the first touch lets the car go";
  EXPECT_EQ(c.stick->Direction(), Vector2::zero()) << "pressed at the base's own centre";

  Move(1, {850, 600});  // one radius to the right
  EXPECT_NEAR(c.stick->Direction().x, 1.f, 1e-4f);
  EXPECT_NEAR(c.stick->Direction().y, 0.f, 1e-4f);
  EXPECT_NEAR(c.handle->anchoredPosition().x, 150.f, 1e-3f);
  // The offset from the press point is (300, 300), 424 pixels against a radius of 150, so the
  // direction is cut to length 1 with x and y both near 0.707.
  Move(1, {1000, 900});  // beyond the rim: length 1
  EXPECT_NEAR(c.stick->Direction().magnitude(), 1.f, 1e-4f);
  EXPECT_NEAR(c.stick->Direction().x, c.stick->Direction().y, 1e-4f);
  EXPECT_EQ(c.stick->gear(), 1) << "the car picked a gear in the step that followed";

  Down(2, Centre(Rect(c.turboButton)));
  EXPECT_FLOAT_EQ(c.stick->turbo, 1.f);

  // The second finger is still down on the turbo, so the drop to 0 comes from the stick's release,
  // not from the button.
  Up(1, {1000, 900});
  EXPECT_EQ(c.background->anchoredPosition(), VehicleJoystick::kRestPosition);
  EXPECT_EQ(c.stick->gear(), 0);
  EXPECT_FLOAT_EQ(c.stick->turbo, 0.f) << "letting go of the stick drops the turbo too";
  EXPECT_EQ(c.stick->Direction(), Vector2::zero());
  EXPECT_EQ(c.handle->anchoredPosition(), Vector2::zero());
  EXPECT_TRUE(car->VehicleBreak());
}

// A press puts the time scale back to 1 from 0 and from 0.5 alike, so slow motion ends too.
TEST_F(ControlsTest, ATouchOnThePausedGameResumesIt) {
  Time::set_timeScale(0.f);
  Down(1, {400, 400});
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
  Up(1, {400, 400});
  Time::set_timeScale(0.5f);
  Down(1, {400, 400});
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
}

TEST_F(ControlsTest, TurboAndFireButtonsAreHeldAndTheKeysDoTheSame) {
  VehicleItemBase* nitro = car->transform().Find("Mounts/Boost")->GetChild(0)->gameObject().GetComponent<VehicleItemBase>();
  VehicleItemBase* gun = car->transform().Find("Mounts/Top")->GetChild(0)->gameObject().GetComponent<VehicleItemBase>();
  ASSERT_TRUE(c.fireButton->activeSelf()) << "the car carries a fire-button weapon";
  Vector2 fire = Centre(Rect(c.fireButton));
  Vector2 turbo = Centre(Rect(c.turboButton));

  Down(3, fire);
  EXPECT_FLOAT_EQ(c.stick->fire, 1.f);
  EXPECT_TRUE(gun->active);
  EXPECT_TRUE(nitro->active);
  Up(3, fire);
  EXPECT_FLOAT_EQ(c.stick->fire, 0.f);
  EXPECT_FALSE(gun->active);
  EXPECT_TRUE(nitro->active) << "items without the fire button stay on";

  Down(2, turbo);
  EXPECT_FLOAT_EQ(c.stick->turbo, 1.f);
  Up(2, turbo);
  EXPECT_FLOAT_EQ(c.stick->turbo, 0.f);

  Input::InjectKey(KeyCode::Q, true);
  Input::InjectKey(KeyCode::W, true);
  // The step lets the controls read the keys before the values are checked.
  Steps(1);
  EXPECT_FLOAT_EQ(c.stick->turbo, 1.f);
  EXPECT_FLOAT_EQ(c.stick->fire, 0.f) << "W drives on a desktop; it no longer fires";
  EXPECT_FALSE(gun->active);
  Input::InjectKey(KeyCode::Q, false);
  Input::InjectKey(KeyCode::W, false);
  Steps(1);
  EXPECT_FLOAT_EQ(c.stick->turbo, 0.f);
}

TEST_F(ControlsTest, AButtonHiddenWhileHeldLetsGo) {
  Vector2 turbo = Centre(Rect(c.turboButton));
  Down(2, turbo);
  ASSERT_FLOAT_EQ(c.stick->turbo, 1.f);
  // No Up follows: a hidden button cannot count on the finger's release, so hiding it has to reset
  // the turbo.
  c.stick->buttons->SetActive(false);  // the level ended
  EXPECT_FLOAT_EQ(c.stick->turbo, 0.f);
}

TEST_F(ControlsTest, TheReverseZoneTurnsWithTheCar) {
  EXPECT_TRUE(c.reverseArea->activeSelf());
  car->rBody->set_rotation(Quaternion::Euler(0, 30, 0));
  Steps(1);
  // Yaw runs clockwise seen from above and the screen's z angle counter-clockwise, hence 30
  // becomes -30; DeltaAngle folds a reading of 330 to -30.
  EXPECT_NEAR(Mathf::DeltaAngle(0.f, c.reverseArea->transform().localEulerAngles().z), -30.f, 0.5f);
  c.stick->set_HasReverseGear(false);
  EXPECT_FALSE(c.reverseArea->activeSelf());
  EXPECT_FALSE(c.stick->HasReverseGear());
}

// Calls OnDrag directly, without a press, so the base stays where it is. Each direction starts as
// the offset divided by 150 and is then shaped by the rim, axis, dead zone and snap settings.
TEST_F(VehicleTest, StickMaths) {
  Controls c = MakeControls();
  Steps(1);
  Joystick* stick = c.stick;
  Vector2 centre = Centre(c.background);
  // (20, 20) is 28.3 / 150 = 0.19 long, inside the 0.2 dead zone, while 40 / 150 = 0.27 passes
  // without being rescaled. Snapping goes by angle: (10, 60) lies close enough to the vertical to
  // lose x, and (-60, -50) gives -1 on both axes.
  struct Case {
    const char* what;
    float deadZone;
    AxisOptions axes;
    bool snapX, snapY;
    Vector2 offset;  // from the base's centre, in pixels (radius 150)
    Vector2 direction;
  } cases[] = {
      {"half way", 0, AxisOptions::Both, false, false, {75, 0}, {0.5f, 0}},
      {"beyond the rim", 0, AxisOptions::Both, false, false, {0, -600}, {0, -1}},
      {"inside the dead zone", 0.2f, AxisOptions::Both, false, false, {20, 20}, {0, 0}},
      {"just outside it", 0.2f, AxisOptions::Both, false, false, {0, 40}, {0, 40.f / 150.f}},
      {"horizontal only", 0, AxisOptions::Horizontal, false, false, {60, 90}, {0.4f, 0}},
      {"vertical only", 0, AxisOptions::Vertical, false, false, {60, 90}, {0, 0.6f}},
      {"snapped, near the vertical", 0, AxisOptions::Both, true, true, {10, 60}, {0, 1}},
      {"snapped, on the diagonal", 0, AxisOptions::Both, true, true, {-60, -50}, {-1, -1}},
      {"snapped, near the horizontal", 0, AxisOptions::Both, true, true, {-60, 10}, {-1, 0}},
      {"snapped on one axis", 0, AxisOptions::Horizontal, true, false, {30, 0}, {1, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    stick->deadZone = k.deadZone;
    stick->axisOptions = k.axes;
    stick->snapX = k.snapX;
    stick->snapY = k.snapY;
    PointerEventData e;
    e.position = centre + k.offset;
    stick->OnDrag(e);
    EXPECT_NEAR(stick->Direction().x, k.direction.x, 1e-4f);
    EXPECT_NEAR(stick->Direction().y, k.direction.y, 1e-4f);
  }
  stick->handleRange = 0.5f;
  // The last case left snapping and the horizontal limit on, so both are undone first.
  stick->snapX = stick->snapY = false;
  stick->axisOptions = AxisOptions::Both;
  PointerEventData e;
  e.position = centre + Vector2{150, 0};
  stick->OnDrag(e);
  EXPECT_NEAR(c.handle->anchoredPosition().x, 75.f, 1e-3f) << "the knob travels handleRange of the radius";
}

TEST_F(VehicleTest, AStickOutsideACanvasSaysSo) {
  auto* go = new GameObject("Loose");
  go->AddComponent<FixedJoystick>();
  Steps(1);
  EXPECT_TRUE(log_->Contains("The Joystick is not placed inside a canvas"));
}

// A skill button wired to a listener that writes down what it hears and when.
class SkillButtonTest : public VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    c = MakeControls();
    skill = c.skills[0];
    // No car is made here to wire its skills, so the test switches the button on itself.
    skill->gameObject().SetActive(true);
    blast = Resources::Load<VehicleItemDefinitionBase>("items/Blast");
    shield = Resources::Load<VehicleItemDefinitionBase>("items/Shield");
    Steps(1);
  }
  // Stores each state with the game time it arrived, so tests can measure the gap between start
  // and end.
  JoystickSkillButton::Listener Recorder() {
    return [this](JoystickSkillButtonState s) { heard.push_back({s, Time::time()}); };
  }
  // Cooldown() is the fill, 0 when empty and exactly 100 when full; a ready button is both full
  // and clickable.
  bool Ready() const { return skill->selfButton->interactable() && skill->Cooldown() == 100.f; }
  // Adding 0.5 rounds to the nearest step, so a quotient just under a whole number does not lose
  // one: 5.1 s in steps of 0.02 s is 255.
  void Seconds(float s) { Steps(static_cast<int>(s / kStep + 0.5f)); }

  struct Heard {
    JoystickSkillButtonState state;
    float at;
  };
  Controls c;
  JoystickSkillButton* skill = nullptr;
  VehicleItemDefinitionBase* blast = nullptr;
  VehicleItemDefinitionBase* shield = nullptr;
  std::vector<Heard> heard;
};

TEST_F(SkillButtonTest, DurationAndCooldownComeFromTheItemsProperties) {
  blast->set_OwnedCount(3);
  skill->Init(blast, Recorder());
  EXPECT_FLOAT_EQ(skill->duration, 5.f);    // 25 × 0.2
  EXPECT_FLOAT_EQ(skill->cooldown, 18.f);   // (100 − 40) × 0.3
  EXPECT_EQ(skill->countText->text(), "3");
  EXPECT_EQ(skill->iconImage->sprite.get(), blast->icon.get());
  EXPECT_FALSE(skill->selfButton->interactable()) << "it refills first";
  // Stops 0.1 s short of the 18 s refill, then passes it by 0.1 s, so both sides of the limit are
  // checked.
  Seconds(17.9f);
  EXPECT_FALSE(Ready());
  EXPECT_NEAR(skill->skillProgress->fillAmount, 17.9f / 18.f, 0.01f);
  Seconds(0.2f);
  EXPECT_TRUE(Ready());

  // A tap on the button fires the skill: one unit goes, the fill drains over 5 s, then refills.
  float tapped = Time::time();
  Vector2 at = Centre(static_cast<RectTransform*>(&skill->transform()));
  Down(4, at);
  Up(4, at);
  EXPECT_EQ(skill->countText->text(), "2");
  EXPECT_EQ(blast->OwnedCount(), 2);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].state, JoystickSkillButtonState::DurationStart);
  EXPECT_FALSE(skill->selfButton->interactable());
  Seconds(5.1f);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].state, JoystickSkillButtonState::DurationEnd);
  EXPECT_NEAR(heard[1].at - heard[0].at, 5.f, 0.05f);
  EXPECT_GE(heard[0].at, tapped);
  // The refill began when the skill ended at 5 s, so 0.1 s of it has already passed: 17.9 s here,
  // 18.2 s after the next wait.
  Seconds(17.8f);
  EXPECT_FALSE(Ready());
  Seconds(0.3f);
  EXPECT_TRUE(Ready());
}

TEST_F(SkillButtonTest, TheLastUnitLeavesTheButtonEmptyAndDisabled) {
  blast->set_OwnedCount(1);
  skill->Init(blast, Recorder());
  Seconds(18.1f);
  ASSERT_TRUE(Ready());
  skill->Use();
  EXPECT_EQ(skill->countText->text(), "0");
  Seconds(5.1f);
  ASSERT_EQ(heard.size(), 2u);
  // After the drain there is no unit left to refill for, so the fill stays at 0 and the button
  // off.
  EXPECT_FLOAT_EQ(skill->Cooldown(), 0.f);
  EXPECT_FLOAT_EQ(skill->skillProgress->fillAmount, 0.f);
  EXPECT_FALSE(skill->selfButton->interactable());
  // Longer than the 18 s refill, so one that started without a unit would show.
  Seconds(30.f);
  EXPECT_FALSE(skill->selfButton->interactable()) << "nothing refills without a unit";

  // A unit bought during the level starts the refill.
  blast->set_OwnedCount(1);
  skill->Refresh();
  EXPECT_EQ(skill->countText->text(), "1");
  Seconds(18.1f);
  EXPECT_TRUE(Ready());
}

// An owned count of -1 is shown as 0 and, like 0, starts no refill; 20 s would have been enough
// for one.
TEST_F(SkillButtonTest, AnUnboughtSkillNeverFills) {
  skill->Init(blast, Recorder());  // OwnedCount reads -1 until bought
  EXPECT_EQ(skill->countText->text(), "0");
  Seconds(20.f);
  EXPECT_FLOAT_EQ(skill->Cooldown(), 0.f);
  EXPECT_FALSE(skill->selfButton->interactable());
}

// The shield leaves the button its own 0.3 s and 3 s; the waits of 3.05 s and 0.35 s end just past
// each.
TEST_F(SkillButtonTest, WithoutTimingPropertiesTheDefaultsHold) {
  shield->set_OwnedCount(2);
  skill->Init(shield, Recorder());
  EXPECT_FLOAT_EQ(skill->duration, 0.3f);
  EXPECT_FLOAT_EQ(skill->cooldown, 3.f);
  Seconds(3.05f);
  EXPECT_TRUE(Ready());
  skill->Use();
  Seconds(0.35f);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_NEAR(heard[1].at - heard[0].at, 0.3f, 0.03f);
}

// The purchase comes 2 s into the 5 s drain. By 5.1 s the skill must have ended once, on time, and
// the new unit then gets its full 18 s refill.
TEST_F(SkillButtonTest, ABuyWhileTheSkillRunsWaitsForItsEnd) {
  blast->set_OwnedCount(1);
  skill->Init(blast, Recorder());
  Seconds(18.1f);
  skill->Use();
  Seconds(2.f);
  blast->set_OwnedCount(1);
  skill->Refresh();  // the drain is running: it must still end the skill on time
  Seconds(3.1f);
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[1].state, JoystickSkillButtonState::DurationEnd);
  Seconds(18.1f);
  EXPECT_TRUE(Ready());
}

TEST_F(SkillButtonTest, AClickWhileRefillingOnlySpendsTheUnit) {
  blast->set_OwnedCount(2);
  skill->Init(blast, Recorder());
  Seconds(1.f);
  // Called directly, since a button that is still refilling is not clickable; the count goes from
  // 2 to 1 and the listener hears nothing.
  skill->Use();
  EXPECT_EQ(blast->OwnedCount(), 1);
  EXPECT_TRUE(heard.empty());
}

}  // namespace
}  // namespace ih
