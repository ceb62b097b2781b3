#pragma once
// Small levels built in code for the nav tests.
#include <functional>
#include <vector>

#include "engine/nav/NavWorld.h"

namespace ih::navtest {

struct TestLevel {
  std::vector<Vector3> vertices;
  std::vector<int> indices;
  std::vector<Vector3> obstacleVertices;
  std::vector<int> obstacleIndices;
  std::vector<NavBox> boxes;
  Bounds bounds;

  // Flat walkable rectangle at the centre's height; `flip` reverses the winding.
  void AddFloor(Vector3 centre, float sizeX, float sizeZ, bool flip = false);
  void AddRamp(Vector3 start, float length, float width, float slopeDegrees, bool flip);
  void AddObstacleBoxTriangles(const NavBox& box);
  NavBuildInput Input() const;
};

// A square floor of `size` around `centre`.
TestLevel Floor(float size = 40.f, Vector3 centre = {});

// Default settings with tiles small enough that test levels span several.
NavBuildSettings Settings();

// Steps the world at the fixed step until `done` holds; false when it never did.
bool StepUntil(NavWorld& world, const std::function<bool()>& done, int maxSteps = 2000, float dt = 0.02f);

// Distances on the xz plane to a box's yawed footprint: whether a point or segment comes within `margin`.
float DistanceToBox(Vector3 p, const NavBox& box);
bool InsideBox(Vector3 p, const NavBox& box, float margin);
bool SegmentCrossesBox(Vector3 a, Vector3 b, const NavBox& box, float margin);

float PathLength(const std::vector<Vector3>& corners);

}  // namespace ih::navtest
