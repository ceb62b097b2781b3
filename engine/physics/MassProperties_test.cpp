/*
 * Checks the mass formulas against known closed-form values and against each other. The hull
 * integration is compared with a box and a corner tetrahedron, the capsule with its sphere and rod
 * limits, and CombineMass with hand-worked offsets. Rotated results are compared as whole tensors,
 * because the order of principal axes is not fixed.
 */
#include "engine/physics/MassProperties.h"

#include <gtest/gtest.h>

#include <vector>

namespace ih {
namespace {

void ExpectNear(const btVector3& a, const btVector3& b, btScalar eps) {
  EXPECT_NEAR(a.x(), b.x(), eps);
  EXPECT_NEAR(a.y(), b.y(), eps);
  EXPECT_NEAR(a.z(), b.z(), eps);
}

btVector3 Diag(const btMatrix3x3& m) { return {m[0][0], m[1][1], m[2][2]}; }

std::vector<btVector3> BoxCorners(btVector3 size, btVector3 offset) {
  std::vector<btVector3> pts;
  for (int i = 0; i < 8; ++i)
    pts.push_back(offset + btVector3((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f) * size);
  return pts;
}

TEST(MassPropertiesTest, HullOfBoxCornersMatchesBoxFormula) {
  // Three different sides expose swapped axes, and the offset checks that inertia is taken about
  // the centroid and not the origin.
  btVector3 size(2, 1, 4), offset(1, -2, 3);
  std::vector<btVector3> pts = BoxCorners(size, offset);
  pts.push_back(offset + btVector3(0.1f, 0.2f, 0.3f));  // interior points must not count
  ShapeMass hull = HullMass(pts.data(), int(pts.size()));
  ShapeMass box = BoxMass(size);
  EXPECT_NEAR(hull.volume, box.volume, 1e-4);
  ExpectNear(hull.centroid, offset, 1e-4f);
  ExpectNear(Diag(hull.inertia), Diag(box.inertia), 1e-4f);
  EXPECT_NEAR(hull.inertia[0][1], 0, 1e-4);
}

TEST(MassPropertiesTest, TetrahedronHull) {
  btVector3 pts[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  ShapeMass m = HullMass(pts, 4);
  // A third of the base area 1/2 times the height 1.
  EXPECT_NEAR(m.volume, 1.0 / 6.0, 1e-5);
  ExpectNear(m.centroid, btVector3(0.25f, 0.25f, 0.25f), 1e-5f);
  // About its centroid the corner tetrahedron has 3/40 on the diagonal and 1/80 off it.
  EXPECT_NEAR(m.inertia[0][0], 3.0 / 40.0, 1e-4);
  // Positive because the tensor holds minus the product of coordinates: per unit mass the mean of
  // xy is 1/20 about the origin and 1/20 - 1/16 = -1/80 about the centroid.
  EXPECT_NEAR(m.inertia[0][1], 1.0 / 80.0, 1e-4);
}

TEST(MassPropertiesTest, FlatHullFallsBackToItsBounds) {
  // All four points have y = 0, so the hull encloses nothing and the result comes from a 2 x 0.001
  // x 2 box centred at (1, 0, 1).
  btVector3 pts[] = {{0, 0, 0}, {2, 0, 0}, {0, 0, 2}, {2, 0, 2}};
  ShapeMass m = HullMass(pts, 4);
  EXPECT_GT(m.volume, 0);
  ExpectNear(m.centroid, btVector3(1, 0, 1), 1e-5f);
  EXPECT_GT(m.inertia[1][1], 0);
}

TEST(MassPropertiesTest, CapsuleLimits) {
  // No cylinder: a sphere. A long thin one: close to a rod, L^2/12 across.
  ShapeMass ball = CapsuleMass(0.5f, 0, 1);
  ShapeMass sphere = SphereMass(0.5f);
  EXPECT_NEAR(ball.volume, sphere.volume, 1e-5);
  ExpectNear(Diag(ball.inertia), Diag(sphere.inertia), 1e-6f);

  // The axis is z, so the large moments are on x and y, near 100 / 12 = 8.33. About z only the
  // radius counts, roughly 0.01^2 / 2.
  ShapeMass rod = CapsuleMass(0.01f, 10, 2);
  EXPECT_NEAR(rod.inertia[0][0], 100.0 / 12.0, 0.1);
  EXPECT_NEAR(rod.inertia[1][1], 100.0 / 12.0, 0.1);
  EXPECT_LT(rod.inertia[2][2], 1e-3);
}

TEST(MassPropertiesTest, CombineIsVolumeWeightedWithParallelAxis) {
  btScalar r = 0.5f, d = 2;
  MassPart a{btTransform(btQuaternion::getIdentity(), btVector3(-d, 0, 0)), SphereMass(r)};
  MassPart b{btTransform(btQuaternion::getIdentity(), btVector3(d, 0, 0)), SphereMass(r)};
  MassPart parts[] = {a, b};
  BodyMass m = CombineMass(parts);
  ExpectNear(m.frame.getOrigin(), btVector3(0, 0, 0), 1e-5f);
  // One sphere's moment is 0.1. Both centres are 2 from the middle along x, which adds 4 about y
  // and z but nothing about x: (0.1, 4.1, 4.1).
  btScalar own = btScalar(0.4) * r * r;
  ExpectNear(m.inertia, btVector3(own, own + d * d, own + d * d), 1e-4f);

  // Eight times the volume pulls the centre eight ninths of the way.
  MassPart big{btTransform(btQuaternion::getIdentity(), btVector3(9, 0, 0)), SphereMass(2 * r)};
  MassPart small{btTransform::getIdentity(), SphereMass(r)};
  MassPart uneven[] = {small, big};
  // Twice the radius is eight times the volume, so the centre is at 9 * 8/9 = 8.
  EXPECT_NEAR(CombineMass(uneven).frame.getOrigin().x(), 8, 1e-4);
}

TEST(MassPropertiesTest, RotatedShapeGetsPrincipalFrame) {
  btQuaternion q(btVector3(0, 0, 1), btScalar(0.6));
  // Moments of 1/6 along the long axis and 17/12 across it, so the turn puts real off-diagonal
  // terms into the body tensor.
  MassPart box{btTransform(q, btVector3(0, 0, 0)), BoxMass(btVector3(4, 1, 1))};
  BodyMass m = CombineMass({&box, 1});
  // The frame may order the axes differently; the tensor it describes must equal the rotated box's.
  const btMatrix3x3& r = m.frame.getBasis();
  // Rebuilds the tensor from frame and moments; swapping or negating axes cancels out in this
  // product.
  btMatrix3x3 described = r * btMatrix3x3(m.inertia.x(), 0, 0, 0, m.inertia.y(), 0, 0, 0, m.inertia.z()) * r.transpose();
  btMatrix3x3 expected = box.local.getBasis() * box.mass.inertia * box.local.getBasis().transpose();
  for (int i = 0; i < 3; ++i) ExpectNear(described[i], expected[i], 1e-4f);
}

TEST(MassPropertiesTest, LoneCentredShapeKeepsIdentityFrame) {
  MassPart box{btTransform(btQuaternion::getIdentity(), btVector3(0, 1, 0)), BoxMass(btVector3(1, 2, 3))};
  BodyMass m = CombineMass({&box, 1});
  ExpectNear(m.frame.getOrigin(), btVector3(0, 1, 0), 1e-6f);
  // Exact equality is intended: the off-diagonal terms are zero, so CombineMass skips diagonalize
  // and the basis is the untouched identity.
  EXPECT_EQ(m.frame.getBasis(), btMatrix3x3::getIdentity());
}

}  // namespace
}  // namespace ih
