/*
 * Checks the conventions of CameraMath and the bookkeeping of RenderFrame by plain arithmetic.
 * World points go through the camera and are compared with results worked out by hand, while
 * directions are sent out into the world and projected back as a round trip. GLRenderer culls and
 * draws with the same matrices, so a sign that changes here changes the picture too.
 */
#include <gtest/gtest.h>

#include "engine/render/RenderFrame.h"

namespace ih {
namespace {

RenderCamera LookingAlongZ() {
  RenderCamera c;
  c.position = {0, 0, -10};
  c.rotation = Quaternion::identity();
  c.fieldOfView = 60.f;
  c.nearClipPlane = 0.5f;
  c.farClipPlane = 100.f;
  return c;
}

TEST(CameraMath, LeftHandedWorldKeepsRightOnTheRightAndUpOnTop) {
  RenderCamera c = LookingAlongZ();
  struct Case {
    Vector3 world;
    float vx, vy;  // expected side: -1 left/below, 0 centre, 1 right/above
  };
  const Case cases[] = {{{0, 0, 0}, 0, 0}, {{2, 0, 0}, 1, 0}, {{-2, 0, 0}, -1, 0}, {{0, 2, 0}, 0, 1}, {{0, -2, 0}, 0, -1}};
  for (const Case& k : cases) {
    Vector3 v = CameraMath::WorldToViewportPoint(c, 16.f / 9.f, k.world);
    // Values within 1e-5 of 0.5 count as centred, so rounding noise cannot pass for a side.
    auto side = [](float f) { return std::fabs(f - 0.5f) < 1e-5f ? 0.f : (f > 0.5f ? 1.f : -1.f); };
    EXPECT_EQ(side(v.x), k.vx) << k.world;
    EXPECT_EQ(side(v.y), k.vy) << k.world;
    EXPECT_NEAR(v.z, 10.f, 1e-4f);
  }
  // Turned to face +x (a positive yaw), the former right is straight ahead.
  c.rotation = Quaternion::Euler(0, 90, 0);
  c.position = {0, 0, 0};
  Vector3 ahead = CameraMath::WorldToViewportPoint(c, 1.f, {5, 0, 0});
  EXPECT_NEAR(ahead.x, 0.5f, 1e-5f);
  EXPECT_NEAR(ahead.z, 5.f, 1e-4f);
  // After the 90 degree yaw the camera's right points along -z, so a point at z = -1 must land
  // right of centre.
  EXPECT_GT(CameraMath::WorldToViewportPoint(c, 1.f, {5, 0, -1}).x, 0.5f);
}

TEST(CameraMath, DepthSpansNearToFarAndFovFillsTheHeight) {
  RenderCamera c = LookingAlongZ();
  Matrix4x4 vp = CameraMath::Projection(c, 2.f) * CameraMath::View(c);
  // The camera sits at z = -10, so the near plane (0.5) lies at -9.5 and the far plane (100) at
  // 90.
  EXPECT_NEAR(vp.MultiplyPoint4({0, 0, -9.5f}).z, -1.f, 1e-5f);
  EXPECT_NEAR(vp.MultiplyPoint4({0, 0, 90.f}).z, 1.f, 1e-4f);
  // At distance d the view is 2·d·tan(30°) high and twice that wide.
  float half = 10.f * std::tan(30.f * Mathf::Deg2Rad);
  Vector3 corner = vp.MultiplyPoint4({2.f * half, half, 0});
  EXPECT_NEAR(corner.x, 1.f, 1e-5f);
  EXPECT_NEAR(corner.y, 1.f, 1e-5f);
}

TEST(CameraMath, ViewportDirectionsInvertProjection) {
  RenderCamera c;
  c.position = {3, 7, -4};
  c.rotation = Quaternion::Euler(35, -20, 5);
  c.fieldOfView = 45.f;
  const float aspect = 1.5f;
  for (Vector2 vp : {Vector2(0.5f, 0.5f), Vector2(0.1f, 0.9f), Vector2(1.f, 0.f), Vector2(0.3f, 0.6f)}) {
    Vector3 dir = CameraMath::ViewportPointToDirection(c, aspect, vp);
    EXPECT_NEAR(dir.magnitude(), 1.f, 1e-5f);
    // A different positive distance along dir would project to the same viewport point.
    Vector3 back = CameraMath::WorldToViewportPoint(c, aspect, c.position + dir * 12.f);
    EXPECT_NEAR(back.x, vp.x, 1e-4f);
    EXPECT_NEAR(back.y, vp.y, 1e-4f);
    EXPECT_GT(back.z, 0.f);
  }
}

TEST(RenderFrame, TextureIndexReusesSlotsAndClearingKeepsTextures) {
  RenderFrame f;
  EXPECT_EQ(f.TextureIndex("sprites/a"), 0);
  EXPECT_EQ(f.TextureIndex("sprites/b"), 1);
  EXPECT_EQ(f.TextureIndex("sprites/a"), 0);
  f.meshes.emplace_back();
  f.ClearDraws();
  EXPECT_TRUE(f.meshes.empty());
  EXPECT_EQ(f.textures.size(), 2u);
}

}  // namespace
}  // namespace ih
