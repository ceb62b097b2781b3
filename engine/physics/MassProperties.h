#pragma once
// Volume, centroid and inertia of the primitive shapes, and their sum into one rigid body. Internal to
// engine/physics (Bullet maths types).
#include <LinearMath/btMatrix3x3.h>
#include <LinearMath/btTransform.h>

#include <span>

namespace ih {

// Inertia is per unit mass, about the centroid, in the shape's own axes.
struct ShapeMass {
  btScalar volume = 0;
  btVector3 centroid{0, 0, 0};
  btMatrix3x3 inertia = btMatrix3x3::getIdentity();
};

ShapeMass BoxMass(const btVector3& size);
ShapeMass SphereMass(btScalar radius);
// cylinderLength excludes the caps; axis 0/1/2.
ShapeMass CapsuleMass(btScalar radius, btScalar cylinderLength, int axis);
// Exact for the hull of the points; flat or degenerate input falls back to its bounding box.
ShapeMass HullMass(const btVector3* points, int count);

struct MassPart {
  btTransform local;  // shape frame in body space
  ShapeMass mass;
};

struct BodyMass {
  btTransform frame;  // centre of mass and principal axes, in body space
  btVector3 inertia;  // principal moments per unit mass
};

// Uniform density over all parts. Without parts: a unit cube's inertia at the body origin.
BodyMass CombineMass(std::span<const MassPart> parts);

}  // namespace ih
