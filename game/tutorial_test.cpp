// The tutorial's lesson in a small course built in code, driven by touches on the on-screen controls:
// the banner between messages, the passes through the waypoints (forwards, then only in reverse gear)
// and the turbo step.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/testing/UiScene.h"
#include "game/GameManager.h"
#include "game/Lazy.h"
#include "game/Tutorial.h"
#include "game/TutorialWayPoint.h"
#include "game/testing/GameTest.h"
#include "vehicle/PointerPressEvents.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleJoystick.h"

namespace ih {
namespace {

using ::ih::testing::AnchoredBox;

Vector2 Centre(RectTransform* rt) {
  Rect r = rt->ScreenRect();
  return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

class TutorialTest : public GameTest {
 protected:
  static constexpr float kStep = 0.02f;  // one physics step a frame

  void TearDown() override {
    Input::Reset();
    GameTest::TearDown();
  }

  // The tutorial scene, small: the on-screen stick with its buttons (turbo first, then fire), a car
  // at the origin facing +z, the banner and the final button, and waypoints at the given z.
  void Build(std::vector<float> waypointZ) {
    Input::Reset();
    RectTransform* controls = RectTransform::Create("Controls");
    controls->gameObject().AddComponent<Canvas>();
    RectTransform* area = AnchoredBox("Stick", controls, {0, 0}, {0, 0}, {0, 0});
    area->set_anchorMax({0.45f, 1});
    area->gameObject().AddComponent<Image>()->color = Color{1, 1, 1, 0};
    background = AnchoredBox("Background", area, {0, 0}, {256, 256}, {300, 300});
    background->gameObject().AddComponent<Image>()->raycastTarget = false;
    RectTransform* buttons = AnchoredBox("Buttons", controls, {0, 0}, {0, 0}, {0, 0});
    buttons->set_anchorMax({1, 1});
    turboButton = AnchoredBox("TurboButton", buttons, {1, 0}, {-220, 220}, {200, 200});
    turboButton->gameObject().AddComponent<Image>();
    fireButton = AnchoredBox("FireButton", buttons, {1, 0}, {-500, 220}, {200, 200});
    fireButton->gameObject().AddComponent<Image>();
    stick = area->gameObject().AddComponent<VehicleJoystick>();
    stick->background = background;
    stick->handle = AnchoredBox("Handle", background, {0.5f, 0.5f}, {0, 0}, {100, 100});
    stick->buttons = &buttons->gameObject();
    VehicleJoystick* s = stick;
    auto* press = turboButton->gameObject().AddComponent<PointerPressEvents>();
    press->onPointerDown.AddListener([s] { s->OnTurboButtonPointerDown(); });
    press->onPointerUp.AddListener([s] { s->OnTurboButtonPointerUp(); });

    // The game manager only as the car and the popups read it; its own scene start stays out of the way.
    auto* managerObject = new GameObject("GameManager");
    managerObject->SetActive(false);
    manager = managerObject->AddComponent<GameManager>();
    manager->gameJoystick = stick;
    Lazy::gameManager = manager;
    Tutorial::IsActive = true;

    auto* carObject = new GameObject("Car");
    carObject->set_tag("Player");
    carObject->SetActive(false);
    body = carObject->AddComponent<Rigidbody>();
    body->useGravity = false;
    carObject->AddComponent<BoxCollider>()->size = {2, 1, 3};
    car = carObject->AddComponent<Vehicle>();
    car->joystick = stick;
    carObject->SetActive(true);
    Lazy::playerVehicle = car;

    RectTransform* hud = RectTransform::Create("TutorialHud");
    hud->gameObject().AddComponent<Canvas>()->sortingOrder = 15;
    banner = AnchoredBox("Banner", hud, {0.5f, 0.5f}, {0, Tutorial::kBannerOffY}, {1100, 160});
    letsPlay = AnchoredBox("LetsPlay", hud, {0.5f, 0.5f}, {0, -150}, {600, 160});
    letsPlay->gameObject().AddComponent<Image>();

    auto* tutorialObject = new GameObject("Tutorial");
    tutorialObject->SetActive(false);
    tutorial = tutorialObject->AddComponent<Tutorial>();
    tutorial->infoText = banner->gameObject().AddComponent<Text>();
    tutorial->letsPlayButton = &letsPlay->gameObject();
    for (float z : waypointZ) {
      auto* w = new GameObject("WayPoint");
      w->transform().set_position({0, 0, z});
      auto* trigger = w->AddComponent<BoxCollider>();
      trigger->isTrigger = true;
      trigger->size = {9, 3, 2};
      auto* waypoint = w->AddComponent<TutorialWayPoint>();
      waypoint->useReverseGearInfo = &(new GameObject("Hint"))->transform();
      waypoint->useReverseGearInfo->SetParent(&w->transform(), false);
      tutorial->movementWayPoints.emplace_back(waypoint);
    }
    tutorialObject->SetActive(true);
    Frames();
  }

  void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) world().Tick(kStep);
  }
  void Seconds(float s) { Frames(static_cast<int>(s / kStep + 0.5f)); }
  // Until the banner shows `message` and has settled (at most `limit` seconds).
  bool WaitForMessage(const std::string& message, float limit = 10.f) {
    for (float t = 0; t < limit; t += kStep) {
      if (tutorial->infoText->text() == message && banner->anchoredPosition().y == Tutorial::kBannerRestY &&
          banner->localScale() == Vector3::one())
        return true;
      Frames();
    }
    return false;
  }
  TutorialWayPoint* WayPoint(size_t i) const { return tutorial->movementWayPoints[i].get(); }

  // A thumb on the stick, pushed straight up (+1) or down (-1) until Release.
  void PushStick(float dir) {
    Vector2 at = Centre(background);
    Input::InjectPointer(1, TouchPhase::Began, at);
    Frames();
    Input::InjectPointer(1, TouchPhase::Moved, at + Vector2{0, 150 * dir});
    Frames(2);
  }
  void Release() {
    Input::InjectPointer(1, TouchPhase::Ended, Centre(background));
    Frames();
  }
  // Carries the car along z through the course (the gear stays what the stick chose).
  void SlideCarTo(float z) {
    Vector3 p = car->transform().position();
    float step = z > p.z ? 0.5f : -0.5f;
    while ((z - p.z) * step > 0) {
      p.z += step;
      car->transform().set_position(p);
      Frames();
    }
  }

  RectTransform* background = nullptr;
  RectTransform* turboButton = nullptr;
  RectTransform* fireButton = nullptr;
  RectTransform* banner = nullptr;
  RectTransform* letsPlay = nullptr;
  VehicleJoystick* stick = nullptr;
  GameManager* manager = nullptr;
  Vehicle* car = nullptr;
  Rigidbody* body = nullptr;
  Tutorial* tutorial = nullptr;
};

TEST_F(TutorialTest, TheLessonHidesTheControlsUntilItsFirstMessageHasSettled) {
  Build({8.f});
  EXPECT_FALSE(letsPlay->gameObject().activeSelf());
  EXPECT_FALSE(WayPoint(0)->gameObject().activeSelf());
  EXPECT_FALSE(stick->gameObject().activeSelf());
  EXPECT_FALSE(stick->buttons->activeSelf());
  EXPECT_TRUE(turboButton->gameObject().activeSelf()) << "the turbo button waits inside the hidden group";
  EXPECT_FALSE(fireButton->gameObject().activeSelf()) << "every other button is put away for good";

  ASSERT_TRUE(WaitForMessage(Tutorial::kMoveMessage));
  Frames(2);
  EXPECT_TRUE(stick->gameObject().activeSelf());
  EXPECT_TRUE(WayPoint(0)->gameObject().activeSelf());
  EXPECT_FALSE(stick->buttons->activeSelf());
}

TEST_F(TutorialTest, TheBannerFliesOffTheTopBeforeTheNextMessageIsShown) {
  Build({});  // no waypoints: the passes end at once, one message after another
  ASSERT_TRUE(WaitForMessage(Tutorial::kMoveMessage));
  float lastY = banner->anchoredPosition().y;
  while (tutorial->infoText->text() == Tutorial::kMoveMessage) {
    Frames();
    float y = banner->anchoredPosition().y;
    if (tutorial->infoText->text() != Tutorial::kMoveMessage) break;
    EXPECT_GE(y, lastY) << "the old message only goes up";
    lastY = y;
  }
  // The canvas is 1080 high: above 1000 nothing of the banner is on screen any more.
  EXPECT_GT(lastY, 1000.f) << "it left the screen with the old text on it";
  EXPECT_EQ(tutorial->infoText->text(), Tutorial::kReverseMessage);
  EXPECT_EQ(banner->anchoredPosition(), Vector2::zero()) << "the new one drops in from the middle";
  EXPECT_LT(banner->localScale().x, 0.5f);

  Seconds(0.35f);
  EXPECT_GT(banner->localScale().x, 1.3f) << "it grows to 1.5 first";
  ASSERT_TRUE(WaitForMessage(Tutorial::kReverseMessage, 3.f));
  EXPECT_TRUE(WaitForMessage(Tutorial::kTurboMessage));
}

TEST_F(TutorialTest, OnlyTheCurrentWaypointIsActiveAndTheReversePassCountsOnlyReverseGear) {
  Build({6.f, 20.f});
  ASSERT_TRUE(WaitForMessage(Tutorial::kMoveMessage));
  Frames(2);
  EXPECT_TRUE(WayPoint(0)->gameObject().activeSelf());
  EXPECT_FALSE(WayPoint(1)->gameObject().activeSelf()) << "the second waits for the first";

  PushStick(+1);
  EXPECT_EQ(stick->gear(), 1);
  SlideCarTo(10.f);
  EXPECT_FALSE(WayPoint(0)->gameObject().activeSelf()) << "passed";
  Frames(2);
  EXPECT_TRUE(WayPoint(1)->gameObject().activeSelf());
  SlideCarTo(26.f);
  EXPECT_FALSE(WayPoint(1)->gameObject().activeSelf());
  Release();

  ASSERT_TRUE(WaitForMessage(Tutorial::kReverseMessage));
  Frames(2);
  ASSERT_TRUE(WayPoint(0)->gameObject().activeSelf()) << "the second pass starts from the first again";
  EXPECT_TRUE(WayPoint(0)->useReverseGear);
  // Through the first one going forwards: only the hint.
  SlideCarTo(-6.f);
  PushStick(+1);
  ASSERT_EQ(stick->gear(), 1);
  SlideCarTo(10.f);
  EXPECT_TRUE(WayPoint(0)->gameObject().activeSelf()) << "a forward pass does not count";
  Transform& hint = *WayPoint(0)->useReverseGearInfo;
  Seconds(0.35f);
  EXPECT_EQ(hint.localScale(), Vector3::one()) << "it shows the reverse hint";
  Seconds(3.4f);
  EXPECT_EQ(hint.localScale(), Vector3::zero()) << "and puts it away after three seconds";
  Release();

  // Back through it in reverse gear: that counts.
  PushStick(-1);
  ASSERT_EQ(stick->gear(), -1);
  SlideCarTo(2.f);
  EXPECT_FALSE(WayPoint(0)->gameObject().activeSelf());
  Release();
  Frames(2);
  EXPECT_TRUE(WayPoint(1)->gameObject().activeSelf());
}

TEST_F(TutorialTest, TheTurboStepEndsOnlyAfterATouchAndTheReserveBelowTen) {
  Build({});
  ASSERT_TRUE(WaitForMessage(Tutorial::kTurboMessage, 15.f));
  Frames(2);
  ASSERT_TRUE(stick->buttons->activeSelf()) << "the turbo button is up";
  ASSERT_EQ(car->TurboPower(), 100.f);

  // Holding the turbo button is the touch; the step still waits for the reserve. The banner setting off
  // from its place is the step ending.
  Input::InjectPointer(2, TouchPhase::Began, Centre(turboButton));
  float spentWhenItLeft = -1.f;
  int boostingSteps = 0;
  for (int i = 0; i < 200 && spentWhenItLeft < 0.f; ++i) {
    float before = car->TurboPower();
    Frames();
    boostingSteps += car->TurboPower() < before;
    if (Tweens::IsTweening(banner)) spentWhenItLeft = car->TurboPower();
  }
  EXPECT_FLOAT_EQ(spentWhenItLeft, 9.f) << "10 is not below 10";
  EXPECT_EQ(boostingSteps, 91);
  Input::InjectPointer(2, TouchPhase::Ended, Centre(turboButton));
  EXPECT_TRUE(WaitForMessage(Tutorial::kDoneMessage, 3.f));

  Seconds(0.4f);
  EXPECT_TRUE(letsPlay->gameObject().activeSelf());
  EXPECT_EQ(letsPlay->localScale(), Vector3::one());
}

TEST_F(TutorialTest, ASpentReserveWithoutATouchKeepsTheTurboStepWaiting) {
  Build({});
  ASSERT_TRUE(WaitForMessage(Tutorial::kTurboMessage, 15.f));
  // The reserve spent with the key, no finger on the screen.
  Input::InjectKey(KeyCode::Q, true);
  Seconds(2.2f);
  ASSERT_LT(car->TurboPower(), Tutorial::kTurboSpentBelow);
  Seconds(1.f);
  EXPECT_EQ(tutorial->infoText->text(), Tutorial::kTurboMessage);

  Vector2 anywhere{1200, 800};
  Input::InjectPointer(3, TouchPhase::Began, anywhere);
  Frames();
  Input::InjectPointer(3, TouchPhase::Ended, anywhere);
  EXPECT_TRUE(WaitForMessage(Tutorial::kDoneMessage, 3.f));
}

TEST_F(TutorialTest, SkippingLeavesForTheMainMenu) {
  Build({8.f});
  tutorial->OnSkipTutorialClick();
  Frames();
  EXPECT_EQ(world().activeScene().name, "MainMenu");
}

}  // namespace
}  // namespace ih
