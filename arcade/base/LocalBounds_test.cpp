#include <gtest/gtest.h>

#include "arcade/base/TransformExtensions.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

namespace ih {
namespace {

class LocalBoundsTest : public ::testing::Test {
 protected:
  LocalBoundsTest() { Log::SetConsole(false); }

  // A node under `parent` with a local pose and, if `mesh` is given, a mesh filter.
  Transform* Node(Transform* parent, const char* mesh, Vector3 at, Vector3 euler = {}, float scale = 1.f) {
    auto* go = new GameObject("node");
    if (mesh) go->AddComponent<MeshFilter>()->mesh = mesh;
    Transform& t = go->transform();
    if (parent) t.SetParent(parent, false);
    t.set_localPosition(at);
    t.set_localEulerAngles(euler);
    t.set_localScale(Vector3::one() * scale);
    return &t;
  }
  static void ExpectBox(const Bounds& b, Vector3 min, Vector3 max) {
    const float tol = 1e-4f;
    EXPECT_NEAR(b.min().x, min.x, tol);
    EXPECT_NEAR(b.min().y, min.y, tol);
    EXPECT_NEAR(b.min().z, min.z, tol);
    EXPECT_NEAR(b.max().x, max.x, tol);
    EXPECT_NEAR(b.max().y, max.y, tol);
    EXPECT_NEAR(b.max().z, max.z, tol);
  }

  World world;
};

TEST_F(LocalBoundsTest, NoMeshGivesAZeroBoxAtTheOrigin) {
  Transform* root = Node(nullptr, nullptr, {7, 3, -2}, {0, 40, 0}, 3.f);
  Node(Node(root, nullptr, {5, 5, 5}), nullptr, {1, 0, 0});
  Bounds b = TransformExtensions::GetLocalBoundsForObject(*root);
  EXPECT_EQ(b.center, Vector3::zero());
  EXPECT_EQ(b.size, Vector3::zero());
}

TEST_F(LocalBoundsTest, MeshesGrowTheBoxFromTheRootsOrigin) {
  // One cube off to the side: the box still reaches back to the origin.
  Transform* root = Node(nullptr, nullptr, {10, 0, 0}, {0, 90, 0});
  Node(root, "Cube", {3, 0, 0});
  Bounds b = TransformExtensions::GetLocalBoundsForObject(*root);
  ExpectBox(b, {0, -0.5f, -0.5f}, {3.5f, 0.5f, 0.5f});
  EXPECT_NEAR(b.center.x, 1.75f, 1e-4f);

  // A scaled grandchild sphere counts in the root's units, whatever the root's own scale and place.
  Transform* scaled = Node(nullptr, "Cube", {-4, 2, 9}, {10, 20, 30}, 2.f);
  Node(Node(scaled, nullptr, {0, 1, 0}), "Sphere", {0, 0, 0}, {}, 2.f);
  ExpectBox(TransformExtensions::GetLocalBoundsForObject(*scaled), {-1, -0.5f, -1}, {1, 2, 1});
}

TEST_F(LocalBoundsTest, ARotatedChildAddsOnlyItsTwoCorners) {
  // A unit cube turned 45 degrees about y: its corners (-½,-½,-½) and (½,½,½) land on the x axis at
  // ±√½, so the box has no depth at all, where all eight corners would give ±√½ in z as well.
  Transform* root = Node(nullptr, nullptr, {0, 0, 0});
  Node(root, "Cube", {0, 0, 0}, {0, 45, 0});
  const float h = std::sqrt(0.5f);
  Bounds b = TransformExtensions::GetLocalBoundsForObject(*root);
  ExpectBox(b, {-h, -0.5f, 0}, {h, 0.5f, 0});
  EXPECT_NEAR(b.size.z, 0.f, 1e-4f);
}

}  // namespace
}  // namespace ih
