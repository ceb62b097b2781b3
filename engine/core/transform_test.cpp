/*
 * Checks transform arithmetic, reparenting, lookup and activity on a small chain, A over B over C,
 * built afresh for each test. Expected positions are worked out by hand from parent scale,
 * rotation and position, and compared within a tolerance. No frame is ticked, so every result must
 * be up to date as soon as a setter returns.
 */
#include <gtest/gtest.h>

#include "engine/core/World.h"

namespace ih {
namespace {

::testing::AssertionResult Near(Vector3 a, Vector3 b, float tol = 1e-4f) {
  // A NaN distance fails this comparison and so counts as a mismatch.
  if ((a - b).magnitude() <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " vs " << b;
}

// The world is declared first so that it exists when the initialisers below create their objects.
class TransformTest : public ::testing::Test {
 protected:
  World world;
  GameObject* a = new GameObject("A");
  GameObject* b = new GameObject("B");
  GameObject* c = new GameObject("C");
  void SetUp() override {
    b->transform().SetParent(&a->transform(), false);
    c->transform().SetParent(&b->transform(), false);
  }
};

TEST_F(TransformTest, WorldPoseComposesDownTheHierarchyAndFollowsChanges) {
  a->transform().set_position({10, 0, 0});
  a->transform().set_rotation(Quaternion::Euler(0, 90, 0));  // local +z becomes world +x
  b->transform().set_localPosition({0, 0, 2});
  c->transform().set_localPosition({0, 1, 0});
  a->transform().set_localScale({2, 2, 2});
  // B's local (0, 0, 2) is scaled to 4, turned onto +x and added to 10, giving 14.
  EXPECT_TRUE(Near(b->transform().position(), {14, 0, 0}));
  // C adds its local y of 1, doubled by A's scale.
  EXPECT_TRUE(Near(c->transform().position(), {14, 2, 0}));
  EXPECT_TRUE(Near(c->transform().forward(), {1, 0, 0}));
  uint32_t v = c->transform().worldVersion();
  a->transform().set_position({0, 0, 0});  // an ancestor's move reaches the cached leaf
  EXPECT_NE(c->transform().worldVersion(), v);
  EXPECT_TRUE(Near(c->transform().position(), {4, 2, 0}));
  EXPECT_TRUE(Near(c->transform().InverseTransformPoint({4, 2, 0}), {0, 0, 0}));
  // Points take the scale of 2, while directions below are only rotated and keep their length.
  EXPECT_TRUE(Near(a->transform().TransformPoint({0, 0, 1}), {2, 0, 0}));
  EXPECT_TRUE(Near(a->transform().TransformDirection({0, 0, 1}), {1, 0, 0}));
}

TEST_F(TransformTest, ReparentingKeepsWorldPoseOrLocalPlacementAsAsked) {
  a->transform().set_position({5, 0, 0});
  b->transform().set_localPosition({1, 0, 0});
  auto* other = new GameObject("O");
  other->transform().set_position({0, 3, 0});
  b->transform().SetParent(&other->transform(), true);
  EXPECT_TRUE(Near(b->transform().position(), {6, 0, 0}));
  // Keeping the world position (6, 0, 0) under a parent at (0, 3, 0) needs a local (6, -3, 0).
  EXPECT_TRUE(Near(b->transform().localPosition(), {6, -3, 0}));
  b->transform().SetParent(&a->transform(), false);
  EXPECT_TRUE(Near(b->transform().localPosition(), {6, -3, 0}));
  // Now the local values are kept instead, and A's x of 5 is added: 5 + 6 = 11.
  EXPECT_TRUE(Near(b->transform().position(), {11, -3, 0}));
  EXPECT_TRUE(Near(c->transform().position(), {11, -3, 0})) << "children come along";
  // A node cannot go under its own descendant.
  a->transform().SetParent(&c->transform());
  // The refused call leaves A a root; accepting it would have closed a loop through B and C.
  EXPECT_EQ(a->transform().parent(), nullptr);
}

TEST_F(TransformTest, FindSiblingsAndActivityThroughParents) {
  auto* d = new GameObject("D");
  d->transform().SetParent(&a->transform(), false);
  // Paths are relative to the transform searched from, so A itself is not named.
  EXPECT_EQ(a->transform().Find("B/C"), &c->transform());
  EXPECT_EQ(a->transform().Find("B/X"), nullptr);
  // B was attached first and has index 0.
  EXPECT_EQ(d->transform().GetSiblingIndex(), 1);
  d->transform().SetAsFirstSibling();
  EXPECT_EQ(a->transform().GetChild(0), &d->transform());
  a->SetActive(false);
  EXPECT_FALSE(c->activeInHierarchy());
  // C's own flag is untouched; only the combined state follows the inactive ancestor.
  EXPECT_TRUE(c->activeSelf());
  c->transform().SetParent(nullptr);
  EXPECT_TRUE(c->activeInHierarchy()) << "leaving an inactive parent activates";
  EXPECT_EQ(world.Find("C"), c);
  EXPECT_EQ(world.Find("B"), nullptr) << "inactive objects are not found";
  // A path fails as well when its root is inactive.
  EXPECT_EQ(world.Find("A/B"), nullptr);
  a->SetActive(true);
  EXPECT_EQ(world.Find("A/B"), b);
}

TEST_F(TransformTest, LookAtAndRotateFollowTheLeftHandedConvention) {
  a->transform().LookAt({1, 0, 0});
  EXPECT_TRUE(Near(a->transform().forward(), {1, 0, 0}));
  // Turning 90 degrees about +y takes +z to +x, and so +x to -z.
  EXPECT_TRUE(Near(a->transform().right(), {0, 0, -1}));
  // Undoes LookAt, so that Rotate is measured from a known pose.
  a->transform().set_rotation(Quaternion::identity());
  a->transform().Rotate({0, 90, 0});
  EXPECT_TRUE(Near(a->transform().forward(), {1, 0, 0}));
  a->transform().RotateAround({0, 0, 0}, {0, 1, 0}, 90);
  // Another quarter turn on top of Rotate takes forward from +x to -z. A sits on the pivot, so
  // only its orientation is at stake.
  EXPECT_TRUE(Near(a->transform().forward(), {0, 0, -1}));
}

}  // namespace
}  // namespace ih
