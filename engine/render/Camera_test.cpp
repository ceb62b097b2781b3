/*
 * Checks the camera projections, the choice of main camera and the quality settings on scenes
 * built by the RenderScene fixture. The projection tests compare with points known by hand or
 * convert there and back, and the main camera test takes one scene through enabling, disabling and
 * destroying. The last test is about quality levels: it applies them in sequence and then reads
 * the shadow mode that BuildFrame puts into the frame.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include "engine/render/QualitySettings.h"
#include "engine/render/testing/RenderScene.h"

namespace ih {
namespace {

using CameraTest = testing::RenderScene;

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST_F(CameraTest, LeftHandedViewportKeepsPlusXOnTheRight) {
  Camera* cam = MakeCamera({0, 0, -10});
  struct Case {
    Vector3 world;
    int side, height;  // -1, 0, 1
  };
  const Case cases[] = {{{0, 0, 0}, 0, 0}, {{3, 0, 0}, 1, 0}, {{-3, 0, 0}, -1, 0}, {{0, 2, 0}, 0, 1}, {{0, -2, 0}, 0, -1}};
  // Tells on which side of the centre, 0.5, a viewport coordinate lies; the narrow band absorbs
  // rounding, so 0.500001 still counts as 0.
  auto sign = [](float v) { return std::fabs(v - 0.5f) < 1e-5f ? 0 : (v > 0.5f ? 1 : -1); };
  for (const Case& c : cases) {
    Vector3 v = cam->WorldToViewportPoint(c.world);
    EXPECT_EQ(sign(v.x), c.side) << c.world;
    EXPECT_EQ(sign(v.y), c.height) << c.world;
    // The points all lie in the plane z = 0 and the camera stands at z = -10, so the depth is 10
    // even for those off to the side: it is measured along the view axis, not as straight
    // distance.
    EXPECT_NEAR(v.z, 10.f, 1e-4f);
  }
  // Turned a quarter to the right, the camera looks along +x and +z ends up on its left.
  cam->transform().SetPositionAndRotation({0, 0, 0}, Quaternion::Euler(0, 90, 0));
  ExpectNear(cam->WorldToViewportPoint({5, 0, 0}), {0.5f, 0.5f, 5.f});
  EXPECT_LT(cam->WorldToViewportPoint({5, 0, 1}).x, 0.5f);
}

TEST_F(CameraTest, ViewportScreenAndWorldRoundTrip) {
  Camera* cam = MakeCamera({4, 6, -8}, Quaternion::Euler(25, -15, 0));
  cam->fieldOfView = 50.f;
  for (Vector3 world : {Vector3(0, 0, 0), Vector3(6, 2, 5), Vector3(-3, 8, 1), Vector3(4.5f, 5.5f, 30)}) {
    Vector3 vp = cam->WorldToViewportPoint(world);
    ExpectNear(cam->ViewportToWorldPoint(vp), world);
    Vector3 sp = cam->WorldToScreenPoint(world);
    // These expectations rest on a screen of 1600 by 900, the same 16:9 shape that aspect() must
    // report at the end.
    EXPECT_NEAR(sp.x, vp.x * 1600.f, 1e-2f);
    EXPECT_NEAR(sp.y, vp.y * 900.f, 1e-2f);
    ExpectNear(cam->ScreenToWorldPoint(sp), world);

    // The ray through a point's screen position passes through the point.
    Ray ray = cam->ScreenPointToRay(sp);
    EXPECT_NEAR(ray.direction.magnitude(), 1.f, 1e-5f);
    Vector3 along = world - ray.origin;
    // The direction has unit length, so the distance from the origin to the point is also the ray
    // parameter that reaches it.
    ExpectNear(ray.GetPoint(along.magnitude()), world, 2e-3f);
  }
  // Rays start on the near plane.
  Ray centre = cam->ViewportPointToRay({0.5f, 0.5f, 0});
  ExpectNear(centre.origin, cam->transform().position() + cam->transform().forward() * cam->nearClipPlane);
  ExpectNear(centre.direction, cam->transform().forward());
  // The screen's shape is the camera's.
  EXPECT_FLOAT_EQ(cam->aspect(), 16.f / 9.f);
}

TEST_F(CameraTest, MainIsTheEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* other = MakeCamera({0, 0, 0}, Quaternion::identity(), "Untagged");
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* first = MakeCamera({0, 0, 0});
  Camera* second = MakeCamera({0, 0, 0});
  EXPECT_EQ(Camera::main(), first);
  first->set_enabled(false);
  EXPECT_EQ(Camera::main(), second);
  // Deactivating the object must take its camera out of the list just as disabling the component
  // did for first.
  second->gameObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  first->set_enabled(true);
  EXPECT_EQ(Camera::main(), first);
  // No frame runs between this and the next check, so the camera must leave the list during the
  // call itself.
  DestroyImmediate(&first->gameObject());
  EXPECT_EQ(Camera::main(), nullptr);
  (void)other;
}

TEST_F(CameraTest, QualityLevelsSetShadowsAndMultisampling) {
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 1) << "a new world starts high";
  EXPECT_EQ(QualitySettings::shadows, ShadowQuality::All);
  EXPECT_EQ(QualitySettings::antiAliasing(), 4);

  struct Case {
    int level;
    bool expensive;
    int expectLevel;
    ShadowQuality shadows;
    int antiAliasing;
  };
  // The order of the rows matters: the second expects 0 samples because the first left 0, and the
  // third then raises them to 4.
  const Case cases[] = {
      {0, true, 0, ShadowQuality::Disable, 0},
      {1, false, 1, ShadowQuality::All, 0},  // multisampling waits for an expensive change
      {1, true, 1, ShadowQuality::All, 4},
      {7, true, 1, ShadowQuality::All, 4},   // clamped
      {-2, true, 0, ShadowQuality::Disable, 0},
  };
  LogCapture log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // Read again for each row, because a row starts from the state the previous one left.
    uint32_t version = QualitySettings::antiAliasingVersion();
    int before = QualitySettings::antiAliasing();
    QualitySettings::SetQualityLevel(c.level, c.expensive);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), c.expectLevel);
    EXPECT_EQ(QualitySettings::shadows, c.shadows);
    EXPECT_EQ(QualitySettings::antiAliasing(), c.antiAliasing);
    // The version must change exactly when the sample count does. The clamped row goes from 4 to
    // 4, so it must leave the version alone.
    EXPECT_EQ(QualitySettings::antiAliasingVersion() != version, before != c.antiAliasing);
  }
  EXPECT_TRUE(log.Contains("Quality level 7 does not exist"));

  // Game code lowers the shadows after picking the level; the frame takes the weaker of that and the light.
  QualitySettings::SetQualityLevel(1, true);
  QualitySettings::shadows = ShadowQuality::HardOnly;
  Light* sun = MakeSun();
  RenderFrame f;
  render().BuildFrame(f);
  EXPECT_EQ(f.shadows, ShadowQuality::Hard);
  sun->shadows = LightShadows::None;
  render().BuildFrame(f);
  EXPECT_EQ(f.shadows, ShadowQuality::Off);
  // Now the light asks for soft shadows and the quality level is the one that forbids them, the
  // reverse of the case above.
  sun->shadows = LightShadows::Soft;
  QualitySettings::SetQualityLevel(0);
  render().BuildFrame(f);
  EXPECT_EQ(f.shadows, ShadowQuality::Off);
}

}  // namespace
}  // namespace ih
