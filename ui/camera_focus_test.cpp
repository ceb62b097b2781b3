/*
 * Tests what takes the camera away from the player, namely flights to unlocked areas and zones
 * with their own framing, and then the helpers that turn labels to the camera and map between
 * world and screen. The fixtures stack: a rig with player and gameplay camera comes first, and a
 * focus manager or two zones are added on top. The camera tests trigger a change, run a counted
 * number of frames and read which virtual camera is live. Their frame counts therefore follow from
 * the delay, blend and wait set in the fixtures, and must change with them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arcade/base/StorableBehaviour.h"
#include "engine/camerarig/CameraBrain.h"
#include "engine/camerarig/FramingBody.h"
#include "engine/camerarig/VirtualCamera.h"
#include "engine/device/Device.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "ui/Billboard.h"
#include "ui/CameraFocusManager.h"
#include "ui/CameraZone.h"
#include "ui/OrvoCameraExtensions.h"
#include "ui/testing/HudTest.h"

namespace ih {
namespace {

// Compares component by component, so two equal rotations written with different Euler angles,
// such as 0 and 360 degrees, count as different.
void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// A town's camera rig: the main camera with its brain and the gameplay camera following the player from
// 20 units, at priority 10. Frames are 0.1 s so that waits and blends read plainly.
class CameraRigTest : public HudTest {
 protected:
  static constexpr float kStep = 0.1f;
  static constexpr float kBlend = 1.f;

  void SetUp() override {
    HudTest::SetUp();
    Device::SetScreenSize(1600, 900);
    auto* camGo = new GameObject("Main Camera");
    camGo->set_tag("MainCamera");
    camera = camGo->AddComponent<Camera>();
    brain = camGo->AddComponent<CameraBrain>();
    // A cut by default, so that a blend seen in a test comes from the settings of the manager or
    // zone under test.
    brain->defaultBlend = {BlendStyle::Cut, 0.f};

    player = new GameObject("Player");
    player->set_tag("Player");
    playerCollider = player->AddComponent<BoxCollider>();

    auto* vcamGo = new GameObject("Gameplay");
    vcamGo->transform().set_eulerAngles({45, 0, 0});
    gameplay = vcamGo->AddComponent<VirtualCamera>();
    gameplay->priority = 10;
    gameplay->follow = &player->transform();
    gameplay->lens.fieldOfView = 40.f;
    vcamGo->AddComponent<FramingBody>()->cameraDistance = 20.f;
    // One frame lets the brain pick the gameplay camera before a test starts; the assertion below
    // stops the setup if it did not.
    Run(1);
    ASSERT_EQ(brain->ActiveVirtualCamera(), gameplay);
  }

  // Ten frames make one second, which is also the length of one blend.
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) world_->Tick(kStep);
  }
  GameObject* Area(const std::string& name, Vector3 at) {
    auto* go = new GameObject(name);
    go->transform().set_position(at);
    return go;
  }
  // During a blend this already names the camera being blended to: the zone test reads "Gameplay"
  // here while the brain is still blending.
  std::string Live() const {
    VirtualCamera* live = brain->ActiveVirtualCamera();
    return live ? live->gameObject().name() : "";
  }

  Camera* camera = nullptr;
  CameraBrain* brain = nullptr;
  GameObject* player = nullptr;
  Collider* playerCollider = nullptr;
  VirtualCamera* gameplay = nullptr;
};

class CameraFocusTest : public CameraRigTest {
 protected:
  // A whole flight lasts 0.5 s delay + 1 s blend + 1 s wait = 2.5 s, or 25 frames; the frame
  // counts in the tests below build on this.
  void SetUp() override {
    CameraRigTest::SetUp();
    manager = (new GameObject("CameraFocus"))->AddComponent<CameraFocusManager>();
    manager->delayDuration = 0.5f;
    manager->waitDuration = 1.f;
    manager->blendDefinition = {BlendStyle::Linear, kBlend};
    // The name is copied into a string owned by the listener, since a structured binding cannot be
    // captured directly before C++20.
    for (auto [event, name] : {std::pair{&manager->OnTransitionStarted, "started"},
                               std::pair{&manager->OnTransitionReachArea, "reached"},
                               std::pair{&manager->OnTransitionFinished, "finished"}})
      event->AddListener([this, name = std::string(name)] { events.push_back({name, Time::time()}); });
  }

  struct Event {
    std::string name;
    float at;
  };
  std::vector<Event> events;
  CameraFocusManager* manager = nullptr;
};

TEST_F(CameraFocusTest, AreasUnlockedTogetherAreShownOneAfterAnotherAndTheCameraReturnsAfterTheLast) {
  const float start = Time::time();
  GameObject* a = Area("Bakery", {10, 0, 0});
  GameObject* b = Area("Farm", {0, 0, 30});
  GameObject* c = Area("Barn", {-20, 0, 5});
  CameraFocusManager::AddUnlockedArea(a);
  CameraFocusManager::AddUnlockedArea(b);
  CameraFocusManager::AddUnlockedArea(c);
  EXPECT_EQ(manager->history.size(), 3u);

  // Each area takes delay + blend + wait = 2.5 s; the next flight starts as the previous one ends.
  std::vector<std::string> shown;
  // 90 frames are 9 s: three flights take 7.5 s, which leaves 1.5 s to see the camera go back. A
  // name is noted only when it differs from the last one, so a brief return to the gameplay camera
  // between two areas would appear as an extra entry.
  for (int i = 0; i < 90; ++i) {
    Run(1);
    if (shown.empty() || shown.back() != Live()) shown.push_back(Live());
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"vcam_Bakery", "vcam_Farm", "vcam_Barn", "Gameplay"}))
      << "straight from one area to the next, back to the gameplay camera only after the last";

  ASSERT_EQ(events.size(), 9u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // For the second area t0 is start + 2.5, so its events are due 3, 4 and 5 s after the start.
    float t0 = start + 2.5f * i;
    EXPECT_EQ(events[3 * i].name, "started");
    EXPECT_NEAR(events[3 * i].at, t0 + 0.5f, 1e-3f);
    EXPECT_EQ(events[3 * i + 1].name, "reached");
    EXPECT_NEAR(events[3 * i + 1].at, t0 + 1.5f, 1e-3f);
    EXPECT_EQ(events[3 * i + 2].name, "finished");
    EXPECT_NEAR(events[3 * i + 2].at, t0 + 2.5f, 1e-3f);
  }
  EXPECT_TRUE(manager->history.empty());
  EXPECT_FALSE(manager->isTransitioning());

  // The temporary cameras are gone once the blend back is surely over.
  Run(25);
  for (const char* name : {"vcam_Bakery", "vcam_Farm", "vcam_Barn"}) EXPECT_EQ(world_->Find(name), nullptr) << name;
}

TEST_F(CameraFocusTest, TheFocusCameraCopiesTheLiveOneAndFramesTheAreaFromAbove) {
  GameObject* area = Area("Bakery", {10, 0, 4});
  CameraFocusManager::AddUnlockedArea(area);
  // Read before any frame has run: the camera is created within the AddUnlockedArea call itself.
  VirtualCamera* focus = manager->vcamNew.get();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->gameObject().name(), "vcam_Bakery");
  // Far above the gameplay camera's 10, so the brain prefers this one.
  EXPECT_EQ(focus->priority, 1000);
  EXPECT_EQ(focus->follow.get(), &area->transform());
  EXPECT_EQ(focus->lookAt.get(), &area->transform());
  EXPECT_FLOAT_EQ(focus->lens.fieldOfView, 40.f) << "a copy of the gameplay camera";
  ASSERT_NE(focus->body(), nullptr);
  // The distance is the focus camera's own and does not come from the gameplay camera, which
  // stands 20 units away.
  EXPECT_FLOAT_EQ(focus->body()->cameraDistance, 15.f);
  // The expected angles go through a quaternion too, so that -115 degrees is read back in the same
  // form on both sides.
  ExpectNear(focus->transform().eulerAngles(), Quaternion::Euler(60, -115, 0).eulerAngles());
  EXPECT_EQ(world_->FindObjectsOfType<CameraFocusManager>().size(), 1u) << "only the camera is copied";
  EXPECT_FLOAT_EQ(brain->defaultBlend.time, kBlend) << "the rig blends with the manager's blend";

  Run(15);  // delay and blend: the camera is on the area
  EXPECT_EQ(Live(), "vcam_Bakery");
  EXPECT_FALSE(brain->IsBlending());
  // The camera stands 15 units back from the area along its view. Pitched down by 60 degrees, that
  // puts it 15 * sin 60, about 13 units, above the area.
  ExpectNear(camera->transform().position(), Vector3(10, 0, 4) - focus->transform().forward() * 15.f);
}

TEST_F(CameraFocusTest, TheCameraAimsAtTheFirstSavedPieceBelowTheArea) {
  GameObject* site = Area("Bakery", {10, 0, 0});
  auto* sign = new GameObject("Sign");
  // The saved piece hangs two levels below the site, under a sign that has no StorableBehaviour,
  // so looking at direct children alone would miss it.
  sign->transform().SetParent(&site->transform(), false);
  auto* pad = new GameObject("Bakery_interactor");
  pad->transform().SetParent(&sign->transform(), false);
  pad->transform().set_localPosition({0, 0, 3});
  pad->AddComponent<StorableBehaviour>();
  pad->SetActive(false);  // a hidden piece counts too
  CameraFocusManager::AddUnlockedArea(site);
  ASSERT_NE(manager->vcamNew, nullptr);
  EXPECT_EQ(manager->vcamNew->gameObject().name(), "vcam_Bakery_interactor");
  EXPECT_EQ(manager->vcamNew->follow.get(), &pad->transform());
}

TEST_F(CameraFocusTest, AnAreaDestroyedWhileItWaitsIsSkippedWithALogLine) {
  GameObject* a = Area("Bakery", {10, 0, 0});
  GameObject* b = Area("Farm", {0, 0, 30});
  GameObject* c = Area("Barn", {-20, 0, 5});
  for (GameObject* area : {a, b, c}) CameraFocusManager::AddUnlockedArea(area);
  Destroy(b);
  Run(25);  // the first area's flight is over: the missing second is skipped
  EXPECT_EQ(log_->Count("history 0 => null"), 1);
  EXPECT_EQ(Live(), "vcam_Barn");
  // The area being shown stays in the history until its flight ends, so the one entry left is the
  // Barn.
  EXPECT_EQ(manager->history.size(), 1u);

  // Nothing left after the skip: the manager logs so and the camera goes home.
  Destroy(c);
  // The Mill queues behind the Barn, whose flight is already running, and is gone before its turn
  // comes. The log counts add up over the whole test, so its skip takes the count from 1 to 2.
  GameObject* d = Area("Mill", {0, 0, 0});
  CameraFocusManager::AddUnlockedArea(d);
  Destroy(d);
  // 26 frames are one more than a whole flight.
  Run(26);
  EXPECT_EQ(log_->Count("history 0 => null"), 2);
  EXPECT_EQ(log_->Count("True"), 1);
  EXPECT_TRUE(manager->history.empty());
  EXPECT_EQ(Live(), "Gameplay");
}

TEST_F(CameraFocusTest, WithoutAManagerAnUnlockedAreaIsIgnored) {
  // Destroyed at once, because an ordinary Destroy would leave the manager in place until the end
  // of the frame and the call below would still find it. The manager pointer is dangling from here
  // on, so the checks use the camera and the event list.
  DestroyImmediate(&manager->gameObject());
  CameraFocusManager::AddUnlockedArea(Area("Bakery", {10, 0, 0}));
  // 3 s, longer than the 2.5 s a whole flight would take.
  Run(30);
  EXPECT_EQ(Live(), "Gameplay");
  EXPECT_TRUE(events.empty());
}

TEST_F(CameraFocusTest, AManagerThatGoesMidFlightTakesItsCameraDown) {
  CameraFocusManager::AddUnlockedArea(Area("Bakery", {10, 0, 0}));
  // After 1 s the delay is over and the area, due at 1.5 s, is not reached yet, so the manager
  // goes while the flight is under way.
  Run(10);
  ASSERT_EQ(Live(), "vcam_Bakery");
  Destroy(&manager->gameObject());
  Run(2);  // gone at the end of the first frame, the rig switches in the next
  EXPECT_EQ(Live(), "Gameplay");
}

class CameraZoneTest : public CameraRigTest {
 protected:
  void SetUp() override {
    CameraRigTest::SetUp();
    // The history is static and outlives a single test, so entries left by an earlier one would
    // otherwise shift the names and priorities expected here.
    CameraZone::history.clear();
    a = Zone("Market");
    b = Zone("Dock");
    // Gives the two zones different framings, so that the camera's angles tell them apart.
    b->rotateY = 90;
  }
  CameraZone* Zone(const std::string& name) {
    auto* go = new GameObject(name);
    go->AddComponent<BoxCollider>()->isTrigger = true;
    auto* zone = go->AddComponent<CameraZone>();
    zone->blendDefinition = {BlendStyle::Linear, kBlend};
    zone->waitDuration = 1.f;
    zone->distance = 12.f;
    // Each label is put together when the listener is added, for example "Market enter start", so
    // the listener holds its own string and no reference to the name parameter.
    for (auto [event, what] : {std::pair{&zone->OnEnterStart, "enter start"}, std::pair{&zone->OnEnterEnd, "enter end"},
                               std::pair{&zone->OnExitStart, "exit start"}, std::pair{&zone->OnExitEnd, "exit end"}})
      event->AddListener([this, what = name + " " + what] { events.push_back(what); });
    return zone;
  }
  // The trigger handlers are called directly, so a test decides the order of entering and leaving
  // without moving the player through the colliders.
  void Enter(CameraZone* z) { z->OnTriggerEnter(*playerCollider); }
  void Leave(CameraZone* z) { z->OnTriggerExit(*playerCollider); }

  CameraZone* a = nullptr;
  CameraZone* b = nullptr;
  std::vector<std::string> events;
};

TEST_F(CameraZoneTest, EnteringRaisesTheZonesFramingAndLeavingHandsBackAfterTheWait) {
  Enter(a);
  VirtualCamera* cam = a->vcamNew.get();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->gameObject().name(), "vcam_0");
  // One above the gameplay camera's 10; a second zone entered on top of this one gets 12.
  EXPECT_EQ(cam->priority, 11);
  EXPECT_FLOAT_EQ(cam->body()->cameraDistance, 12.f);
  ExpectNear(cam->transform().eulerAngles(), {60, 0, 0});
  EXPECT_EQ(cam->follow.get(), &player->transform()) << "the zone frames the player as the gameplay camera does";
  EXPECT_EQ(events, (std::vector<std::string>{"Market enter start"}));
  Run(10);
  EXPECT_EQ(events.back(), "Market enter end");
  EXPECT_EQ(Live(), "vcam_0");

  Leave(a);
  EXPECT_EQ(events.back(), "Market exit start");
  // 0.9 s after leaving, just short of the 1 s wait; the two frames further down bring it to 1.1
  // s, just past it.
  Run(9);
  EXPECT_EQ(Live(), "vcam_0") << "the framing stays for waitDuration after leaving";
  Run(2);
  EXPECT_EQ(Live(), "Gameplay");
  EXPECT_TRUE(brain->IsBlending());
  EXPECT_TRUE(CameraZone::history.empty());
  Run(10);
  EXPECT_EQ(events.back(), "Market exit end");
  // Now 33 frames, or 3.3 s, have passed since leaving, which is more than the 1 s wait plus twice
  // the 1 s blend.
  Run(12);
  EXPECT_EQ(world_->Find("vcam_0"), nullptr) << "destroyed after twice the blend time";
}

TEST_F(CameraZoneTest, ComingBackWithinTheWaitKeepsTheCameraWithoutABlendOutAndIn) {
  Enter(a);
  Run(12);
  VirtualCamera* cam = a->vcamNew.get();
  Leave(a);
  // Half of the 1 s wait, so the hand-back is still pending when the player returns.
  Run(5);
  Enter(a);
  EXPECT_EQ(a->vcamNew.get(), cam) << "the same camera";
  EXPECT_EQ(CameraZone::history.size(), 1u);
  // 3 s cover the remaining 0.5 s of the wait and a full blend, so a hand-back that was not called
  // off would show up in one of these frames.
  for (int i = 0; i < 30; ++i) {
    Run(1);
    ASSERT_EQ(Live(), "vcam_0") << "frame " << i;
    ASSERT_FALSE(brain->IsBlending()) << "frame " << i;
  }
  EXPECT_EQ(std::count(events.begin(), events.end(), "Market exit end"), 0);
}

TEST_F(CameraZoneTest, OfTwoOverlappingZonesTheOneEnteredLastIsShown) {
  Enter(a);
  Run(2);
  Enter(b);
  EXPECT_EQ(b->vcamNew->gameObject().name(), "vcam_1");
  EXPECT_EQ(b->vcamNew->priority, 12);
  Run(12);
  EXPECT_EQ(Live(), "vcam_1");
  ExpectNear(camera->transform().eulerAngles(), {60, 90, 0});

  // Leaving the inner zone returns to the outer one's framing, not to the gameplay camera.
  Leave(b);
  // 1.2 s are enough for the wait, so the outer camera is live, though the 1 s blend to it is
  // still running.
  Run(12);
  EXPECT_EQ(Live(), "vcam_0");
  // Going into the inner zone and back into the outer one, which never went down: the outer one is shown
  // again, although the inner camera came up later with the priority the count gives.
  Enter(b);
  Run(12);
  ASSERT_EQ(Live(), "vcam_1");
  // The outer zone is entered again without having been left, so its camera is still up and has to
  // be raised above the inner one.
  Enter(a);
  EXPECT_GT(a->vcamNew->priority, b->vcamNew->priority);
  Run(12);
  EXPECT_EQ(Live(), "vcam_0");
}

TEST_F(CameraZoneTest, OnlyThePlayerMovesTheCamera) {
  auto* cart = new GameObject("Cart");
  Collider* other = cart->AddComponent<BoxCollider>();
  a->OnTriggerEnter(*other);
  Run(12);
  EXPECT_EQ(Live(), "Gameplay");
  EXPECT_TRUE(events.empty());
}

TEST_F(CameraZoneTest, AZoneThatGoesWithItsCameraUpTakesTheCameraDown) {
  Enter(a);
  Run(12);
  Destroy(&a->gameObject());
  // No exit is reported for the destroyed zone, so its own removal has to clear the history and
  // the camera.
  Run(2);
  EXPECT_TRUE(CameraZone::history.empty());
  EXPECT_EQ(Live(), "Gameplay");
}

TEST_F(CameraRigTest, ABillboardFacesTheWayTheCameraLooks) {
  camera->transform().set_eulerAngles({60, -115, 0});
  brain->set_enabled(false);  // the camera stays where this test puts it
  auto* label = new GameObject("PriceLabel");
  // The label starts with a roll of 10 degrees, so the check of its up direction would fail if
  // only its forward direction were set.
  label->transform().set_eulerAngles({0, 30, 10});
  label->AddComponent<Billboard>();
  Run(1);
  ExpectNear(label->transform().forward(), camera->transform().forward());
  ExpectNear(label->transform().up(), camera->transform().up());
  // A second direction shows that the label keeps following the camera and is not turned just
  // once.
  camera->transform().set_eulerAngles({30, 45, 0});
  Run(1);
  ExpectNear(label->transform().forward(), camera->transform().forward());
}

TEST_F(CameraRigTest, PointsAreVisibleOnlyStrictlyInsideThePictureAndInFront) {
  brain->set_enabled(false);
  camera->transform().SetPositionAndRotation({0, 0, 0}, Quaternion::identity());
  camera->fieldOfView = 90.f;  // at depth 10 the picture spans y in (-10, 10), x in (-17.8, 17.8)
  // The point at y = 10 lies exactly on the picture's edge and counts as outside, x = -17.9 lies
  // just beyond the side, and the last point is the camera's own position at depth 0.
  struct Case {
    Vector3 point;
    bool visible;
  } cases[] = {{{0, 0, 10}, true},   {{17, 9, 10}, true},      {{0, 0, -10}, false}, {{0, 10, 10}, false},
               {{0, 11, 10}, false}, {{-17.9f, 0, 10}, false}, {{0, 0, 0}, false}};
  for (const Case& c : cases)
    EXPECT_EQ(OrvoCameraExtensions::IsPointVisible(camera, c.point), c.visible)
        << c.point.x << "," << c.point.y << "," << c.point.z;
  EXPECT_TRUE(OrvoCameraExtensions::IsPointVisible(nullptr, {0, 0, 10})) << "no camera given: the main camera";
}

TEST_F(CameraRigTest, AnOverlayElementsWorldPositionLiesBehindItsCentreAtTheDepth) {
  brain->set_enabled(false);
  // Turned by 90 degrees the camera looks along +x, so the screen's centre at depth 10 lies at (0
  // + 10, 5, 0).
  camera->transform().SetPositionAndRotation({0, 5, 0}, Quaternion::Euler(0, 90, 0));
  RectTransform* counter = RectTransform::Create("MoneyCounter");
  counter->set_sizeDelta({200, 100});
  counter->set_position({800, 450, 0});  // the screen's centre
  ExpectNear(OrvoCameraExtensions::OverlayCanvasElementWorldPosition(camera, counter, 10.f), {10, 5, 0});
  // A depth behind the camera is raised to the near clip plane, so the point still lies in front
  // of it.
  ExpectNear(OrvoCameraExtensions::OverlayCanvasElementWorldPosition(camera, counter, -1.f),
             {camera->nearClipPlane, 5, 0});
  // Off centre: the mean of the corners, not one corner.
  counter->set_position({1200, 450, 0});
  // The element is 200 wide, so its corners are at x = 1100 and 1300 and their mean is 1200. The
  // point is projected back to the screen, where z is the depth of 10.
  Vector3 p = OrvoCameraExtensions::OverlayCanvasElementWorldPosition(camera, counter, 10.f);
  ExpectNear(camera->WorldToScreenPoint(p), {1200, 450, 10}, 1e-2f);
}

}  // namespace
}  // namespace ih
