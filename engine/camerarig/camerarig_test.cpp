#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/camerarig/CameraBrain.h"
#include "engine/camerarig/FramingBody.h"
#include "engine/camerarig/VirtualCamera.h"
#include "engine/core/Log.h"
#include "engine/device/Device.h"
#include "engine/reflect/Instantiate.h"
#include "engine/render/Camera.h"

namespace ih {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// A main camera with a brain, a target to follow and helpers to make virtual cameras. Frames are
// 0.1 s so blend times read plainly.
class RigTest : public ::testing::Test {
 protected:
  static constexpr float kStep = 0.1f;

  // The world member is constructed before this body runs, so it exists when the first GameObject
  // is made. The screen size fixes the aspect ratio at 16:9, which the framing body uses for
  // sideways offsets.
  RigTest() {
    Log::SetConsole(false);
    Device::SetScreenSize(1600, 900);
    auto* go = new GameObject("Main Camera");
    go->set_tag("MainCamera");
    camera = go->AddComponent<Camera>();
    brain = go->AddComponent<CameraBrain>();
    brain->defaultBlend = {BlendStyle::Linear, 1.f};
    target = &(new GameObject("Car"))->transform();
  }

  // A virtual camera at a fixed pose (no body).
  VirtualCamera* Fixed(const std::string& name, Vector3 at, int priority) {
    auto* go = new GameObject(name);
    go->transform().set_position(at);
    auto* v = go->AddComponent<VirtualCamera>();
    v->priority = priority;
    return v;
  }
  // A virtual camera following the target from `distance`, looking down at 30 degrees.
  VirtualCamera* Follower(const std::string& name, float distance, int priority, float damping = 0.f) {
    auto* go = new GameObject(name);
    go->transform().set_eulerAngles({30, 0, 0});
    auto* v = go->AddComponent<VirtualCamera>();
    v->priority = priority;
    v->follow = target;
    // The body arrives after the virtual camera, but a new one has no previous point, so its first
    // update snaps to the target whatever the damping.
    auto* b = go->AddComponent<FramingBody>();
    b->cameraDistance = distance;
    b->damping = damping;
    return v;
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) world.Tick(kStep);
  }
  Vector3 shown() const { return camera->transform().position(); }

  World world;
  Camera* camera = nullptr;
  CameraBrain* brain = nullptr;
  Transform* target = nullptr;
};

TEST_F(RigTest, HighestPriorityWinsAndTiesGoToTheLastEnabled) {
  VirtualCamera* a = Fixed("A", {0, 0, 0}, 10);
  VirtualCamera* b = Fixed("B", {10, 0, 0}, 20);
  Run(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), b);
  EXPECT_FALSE(brain->IsBlending()) << "the first camera is a cut";
  ExpectNear(shown(), {10, 0, 0});
  EXPECT_TRUE(b->isLive());
  EXPECT_FALSE(a->isLive());

  VirtualCamera* c = Fixed("C", {20, 0, 0}, 20);
  // The brain reports the incoming camera as active from the first frame of a blend, so one frame
  // is enough here.
  Run(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), c) << "equal priority: the one enabled last";
  b->set_enabled(false);
  // Enabling again gives B a new serial, higher than C's, which settles the tie at priority 20.
  b->set_enabled(true);
  Run(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), b) << "re-enabling makes it the latest";

  // Two ways out of the registry: switching off the whole object, and disabling just the
  // component.
  b->gameObject().SetActive(false);
  c->set_enabled(false);
  Run(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), a);
  DestroyImmediate(&a->gameObject());
  Run(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), nullptr) << "nothing left: the camera stays where it was";
}

TEST_F(RigTest, BlendsOverTheDefaultBlendTimeWithItsCurve) {
  Fixed("A", {0, 0, 0}, 10);
  Run(1);
  VirtualCamera* b = Fixed("B", {10, 0, 0}, 20);
  b->lens.fieldOfView = 30.f;
  Run(1);  // the blend starts this frame
  EXPECT_TRUE(brain->IsBlending());
  // Five frames of 0.1 s make t = 0.5, so x is halfway from 0 to 10 and the field of view halfway
  // from 60 to 30.
  Run(4);  // 0.5 s in
  ExpectNear(shown(), {5, 0, 0});
  EXPECT_NEAR(camera->fieldOfView, 45.f, 1e-3f);
  // Eleven frames in all, one more than the blend needs, so rounding in the summed steps cannot
  // leave it unfinished.
  Run(6);
  EXPECT_FALSE(brain->IsBlending());
  ExpectNear(shown(), {10, 0, 0});
  EXPECT_FLOAT_EQ(camera->fieldOfView, 30.f);

  struct Case {
    BlendStyle style;
    float atQuarter;
  };
  // Values at t = 0.25: EaseInOut gives 0.0625 * 2.5 = 0.15625, EaseIn 1 - 0.75 * 0.75 = 0.4375
  // and EaseOut 0.25 * 0.25 = 0.0625.
  const Case curves[] = {{BlendStyle::Linear, 0.25f},
                         {BlendStyle::EaseInOut, 0.15625f},
                         {BlendStyle::EaseIn, 0.4375f},
                         {BlendStyle::EaseOut, 0.0625f},
                         {BlendStyle::Cut, 1.f}};
  for (const Case& c : curves) {
    CameraBlendDefinition d(c.style, 2.f);
    EXPECT_NEAR(d.Evaluate(0.25f), c.atQuarter, 1e-5f) << static_cast<int>(c.style);
    EXPECT_FLOAT_EQ(d.Evaluate(1.f), 1.f);
    // A cut returns 1 even at t = 0, so it has no starting value to check.
    if (c.style != BlendStyle::Cut) {
      EXPECT_FLOAT_EQ(d.Evaluate(0.f), 0.f);
    }
  }
  EXPECT_FLOAT_EQ(CameraBlendDefinition(BlendStyle::Cut, 2.f).BlendTime(), 0.f);

  // A cut switches in the same frame.
  brain->defaultBlend = {BlendStyle::Cut, 2.f};
  Fixed("C", {0, 50, 0}, 30);
  Run(1);
  EXPECT_FALSE(brain->IsBlending());
  ExpectNear(shown(), {0, 50, 0});
}

TEST_F(RigTest, DroppingToPriorityZeroHandsBackWithABlend) {
  VirtualCamera* main = Follower("Gameplay", 20.f, 10);
  Run(2);
  VirtualCamera* focus = Fixed("Focus", {0, 40, 40}, 1000);
  // Lets the blend to the focus camera finish, so that the way back starts from its full pose.
  Run(11);
  ASSERT_EQ(brain->ActiveVirtualCamera(), focus);
  ASSERT_FALSE(brain->IsBlending());

  // The focus camera stays enabled and merely loses to priority 10, so it can still serve as the
  // moving start of the blend back.
  focus->priority = 0;
  target->set_position({5, 0, 0});  // the car keeps driving while the camera comes back
  Run(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), main);
  EXPECT_TRUE(brain->IsBlending());
  Run(4);
  Vector3 mid = shown();
  // Halfway through, the picture must be clearly away from both ends; near either one it would
  // mean a cut.
  EXPECT_GT(Vector3::Distance(mid, focus->transform().position()), 1.f);
  EXPECT_GT(Vector3::Distance(mid, main->transform().position()), 1.f);
  // The temporary camera goes before the blend is over; the blend carries on from where it was.
  DestroyImmediate(&focus->gameObject());
  // Six more frames bring the blend to 1.1 s. With its source destroyed it continues from the last
  // stored pose and must still end exactly on the gameplay camera.
  Run(6);
  EXPECT_FALSE(brain->IsBlending());
  ExpectNear(shown(), main->transform().position());
}

TEST_F(RigTest, FramingBodySitsBehindTheTargetAlongItsOwnForward) {
  target->set_position({3, 1, 7});
  VirtualCamera* v = Follower("Gameplay", 20.f, 10);
  Run(1);
  Vector3 forward = v->transform().forward();
  ExpectNear(v->transform().position(), Vector3(3, 1, 7) - forward * 20.f);
  ExpectNear(shown(), v->transform().position());
  EXPECT_NEAR(v->transform().eulerAngles().x, 30.f, 1e-3f) << "the body keeps the object's rotation";
  // Seen from there, the target is in the middle of the picture at the camera distance.
  ExpectNear(camera->WorldToViewportPoint(target->position()), {0.5f, 0.5f, 20.f});

  // Game code changes the distance every step; the next frame follows it.
  v->body()->cameraDistance = 25.f;
  Run(1);
  ExpectNear(v->transform().position(), Vector3(3, 1, 7) - forward * 25.f);

  // A screen offset moves the target to that point of the picture.
  v->body()->screenX = 0.7f;
  // At distance 25 and 60 degrees the picture is about 28.9 high and 51.3 wide at the target, so
  // the camera moves about 10.3 left and 2.9 up.
  v->body()->screenY = 0.4f;
  Run(1);
  Vector3 vp = camera->WorldToViewportPoint(target->position());
  EXPECT_NEAR(vp.x, 0.7f, 1e-3f);
  EXPECT_NEAR(vp.y, 0.4f, 1e-3f);
}

TEST_F(RigTest, DampingLagsBehindAMovingTargetAndSettles) {
  VirtualCamera* rigid = Follower("Rigid", 10.f, 10, 0.f);
  // Priority 5 keeps this camera from going live, yet it still moves, because the brain updates
  // every enabled virtual camera and not only the best.
  VirtualCamera* soft = Follower("Soft", 10.f, 5, 0.5f);
  Run(1);
  Vector3 rigidStart = rigid->transform().position(), softStart = soft->transform().position();
  ExpectNear(rigidStart, softStart);  // a new camera snaps to its target

  target->set_position({10, 0, 0});
  Run(1);
  ExpectNear(rigid->transform().position(), rigidStart + Vector3(10, 0, 0));
  float moved = soft->transform().position().x - softStart.x;
  // One step closes about 60 % of the gap, roughly 6 of the 10 units; the wide limits only rule
  // out standing still and snapping.
  EXPECT_GT(moved, 1.f);
  EXPECT_LT(moved, 9.f);
  Run(4);  // 0.5 s: the damping time closes 99 % of the gap
  // After five steps 1 % of the gap is left, so the camera has moved about 9.9, within the
  // tolerance of 0.15.
  EXPECT_NEAR(soft->transform().position().x - softStart.x, 10.f, 0.15f);
}

TEST_F(RigTest, ACopiedLiveCameraGoesLiveAtOnce) {
  // The damping of 1 s matters: a copy that damped would cover only about 37 % of the way in its
  // first frame and fail the snap check below.
  VirtualCamera* main = Follower("Gameplay", 20.f, 10, 1.f);
  Run(3);
  ASSERT_EQ(brain->ActiveVirtualCamera(), main);

  // As game code makes a temporary camera: copy the live one, retarget it, turn it, raise it.
  auto* focusPoint = &(new GameObject("Area"))->transform();
  focusPoint->set_position({30, 0, 30});
  VirtualCamera* temp = Instantiate(*main);
  temp->gameObject().set_name("vcam_Area");
  temp->follow = focusPoint;
  temp->lookAt = focusPoint;
  temp->body()->cameraDistance = 15.f;
  temp->transform().set_eulerAngles({60, -115, 0});
  temp->priority = 1000;
  Run(1);
  EXPECT_EQ(brain->ActiveVirtualCamera(), temp);
  EXPECT_TRUE(brain->IsBlending());
  {
    SCOPED_TRACE("the copy snaps to its new target instead of damping from the old one");
    // Reads the virtual camera's own transform, since the picture shown is still at the start of
    // its blend.
    ExpectNear(temp->transform().position(), focusPoint->position() - temp->transform().forward() * 15.f);
  }
  EXPECT_EQ(main->follow.get(), target) << "the original keeps its target";
  Run(10);
  ExpectNear(shown(), temp->transform().position());
  EXPECT_NEAR(camera->WorldToViewportPoint(focusPoint->position()).z, 15.f, 1e-3f);
}

// Frames of 1/60 s here, so a shake of a few tenths of a second is sampled densely.
TEST_F(RigTest, AShakeJoltsOnlyTheDrawnPoseDiesAwayAndStaysOffUnlessAllowed) {
  Fixed("Still", {0, 10, -10}, 10);
  auto step = [&](int frames) {
    for (int i = 0; i < frames; ++i) world.Tick(1.f / 60.f);
  };
  step(1);
  const Vector3 rest = brain->transform().position();

  brain->Shake(1.f, 0.5f);
  step(5);
  ExpectNear(brain->transform().position(), rest);  // not allowed: tests and headless runs

  CameraBrain::shakeAllowed = true;
  CameraBrain::ShakeMain(1.f, 0.5f);
  float most = 0.f;
  for (int i = 0; i < 15; ++i) {
    step(1);
    most = std::max(most, Vector3::Distance(brain->transform().position(), rest));
  }
  EXPECT_GT(most, 0.2f);
  EXPECT_LE(most, 1.f * std::sqrt(2.f));
  const float halfway = brain->shakeAmplitude();
  EXPECT_NEAR(halfway, 0.25f, 0.05f) << "the jolt fades with the square of the time left";
  brain->Shake(0.1f, 2.f);  // weaker: ignored
  EXPECT_FLOAT_EQ(brain->shakeAmplitude(), halfway);
  ExpectNear(brain->ActiveVirtualCamera()->state().position, rest);
  step(16);
  ExpectNear(brain->transform().position(), rest);
  EXPECT_FLOAT_EQ(brain->shakeAmplitude(), 0.f);
  CameraBrain::shakeAllowed = false;
}

TEST_F(RigTest, RigComponentsReadFromData) {
  // Builds the template from text, so no file is needed. Every value checked below differs from
  // its default (priority 15 against 10, distance 12 against 10), so a field that was not read
  // would show up.
  auto* root = dynamic_cast<GameObject*>(AssetStore::Current().LoadFromText("templates/Rig", R"({
      "name": "Rig",
      "children": [
        {"name": "Target", "transform": {"position": [0, 0, 5]}},
        {"name": "VCam", "transform": {"rotation": [20, 0, 0]},
         "components": [{"type": "VirtualCamera", "priority": 15, "follow": {"ref": "Target"},
                         "lens": {"fieldOfView": 40}},
                        {"type": "FramingBody", "cameraDistance": 12, "damping": 0}]},
        {"name": "Cam", "tag": "MainCamera",
         "components": [{"type": "Camera"},
                        {"type": "CameraBrain", "defaultBlend": {"style": "EaseOut", "time": 0.5}}]}]})",
                                                                             "Rig.json"));
  ASSERT_NE(root, nullptr);
  GameObject* live = Instantiate(*root);
  auto* vcam = live->transform().Find("VCam")->gameObject().GetComponent<VirtualCamera>();
  auto* b = live->transform().Find("Cam")->gameObject().GetComponent<CameraBrain>();
  EXPECT_EQ(b->defaultBlend.style, BlendStyle::EaseOut);
  EXPECT_FLOAT_EQ(b->defaultBlend.time, 0.5f);
  EXPECT_EQ(vcam->priority, 15);
  EXPECT_EQ(vcam->follow.get(), live->transform().Find("Target")) << "the ref is remapped into the copy";
  EXPECT_FLOAT_EQ(vcam->body()->cameraDistance, 12.f);
  Run(1);
  // Two brains now (the fixture's and this one); both show the highest camera.
  EXPECT_EQ(b->ActiveVirtualCamera(), vcam);
  // This brain has shown nothing before, so it cuts despite its 0.5 s blend and has the full 40
  // degrees after one frame.
  EXPECT_FLOAT_EQ(b->GetComponent<Camera>()->fieldOfView, 40.f);
}

}  // namespace
}  // namespace ih
