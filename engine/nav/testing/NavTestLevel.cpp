/*
 * Assembles test levels as triangle lists for the nav build, steps a NavWorld until a condition
 * holds, and measures points and paths against yawed boxes. Floors and ramps go to the walkable
 * lists and box triangles to the separate obstacle lists; Input copies them all into one build
 * input. The caller fills `boxes` and `bounds`, since adding geometry touches neither. The box
 * tests share Local, which turns a yawed footprint into an axis-aligned rectangle, and they ignore
 * height.
 */
#include "engine/nav/testing/NavTestLevel.h"

#include <algorithm>
#include <cmath>

namespace ih::navtest {

void TestLevel::AddFloor(Vector3 c, float sx, float sz, bool flip) {
  // Taken before the pushes, so the quad's local indices 0 to 3 land on its own vertices.
  const int base = static_cast<int>(vertices.size());
  vertices.push_back({c.x - sx / 2, c.y, c.z - sz / 2});
  vertices.push_back({c.x - sx / 2, c.y, c.z + sz / 2});
  vertices.push_back({c.x + sx / 2, c.y, c.z + sz / 2});
  vertices.push_back({c.x + sx / 2, c.y, c.z - sz / 2});
  std::vector<int> q = {0, 1, 2, 0, 2, 3};
  // Swapping the last two corners of each triangle turns its normal over: cross(b - a, c - a)
  // points up without `flip` and down with it.
  if (flip) q = {0, 2, 1, 0, 3, 2};
  for (int i : q) indices.push_back(base + i);
}

// Climbs towards +x from `s`, the middle of the low edge. `length` is the horizontal run, not the
// sloped surface: 10 at 45 degrees rises by 10.
void TestLevel::AddRamp(Vector3 s, float length, float width, float slopeDegrees, bool flip) {
  const float rise = length * std::tan(slopeDegrees * Mathf::Deg2Rad);
  const int base = static_cast<int>(vertices.size());
  vertices.push_back({s.x, s.y, s.z - width / 2});
  vertices.push_back({s.x, s.y, s.z + width / 2});
  vertices.push_back({s.x + length, s.y + rise, s.z + width / 2});
  vertices.push_back({s.x + length, s.y + rise, s.z - width / 2});
  std::vector<int> q = {0, 1, 2, 0, 2, 3};
  if (flip) q = {0, 2, 1, 0, 3, 2};
  for (int i : q) indices.push_back(base + i);
}

void TestLevel::AddObstacleBoxTriangles(const NavBox& b) {
  const int base = static_cast<int>(obstacleVertices.size());
  const float yaw = b.yaw * Mathf::Deg2Rad, c = std::cos(yaw), s = std::sin(yaw);
  // Bits 0, 1 and 2 of i choose the sign of x, y and z, so corner 5 is (+x, -y, +z). The face
  // table below depends on this numbering.
  for (int i = 0; i < 8; ++i) {
    const float lx = (i & 1) ? b.halfExtents.x : -b.halfExtents.x;
    const float ly = (i & 2) ? b.halfExtents.y : -b.halfExtents.y;
    const float lz = (i & 4) ? b.halfExtents.z : -b.halfExtents.z;
    obstacleVertices.push_back({b.centre.x + c * lx + s * lz, b.centre.y + ly, b.centre.z - s * lx + c * lz});
  }
  // Two triangles a face, in the order -z, +z, -y, +y, -x, +x.
  static const int kFaces[36] = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                                 2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
  for (int i : kFaces) obstacleIndices.push_back(base + i);
}

NavBuildInput TestLevel::Input() const {
  NavBuildInput in;
  in.vertices = vertices;
  in.indices = indices;
  in.obstacleVertices = obstacleVertices;
  in.obstacleIndices = obstacleIndices;
  in.obstacleBoxes = boxes;
  in.bounds = bounds;
  return in;
}

TestLevel Floor(float size, Vector3 centre) {
  TestLevel l;
  l.AddFloor(centre, size, size);
  return l;
}

NavBuildSettings Settings() {
  NavBuildSettings s;
  s.tileSize = 32;
  return s;
}

bool StepUntil(NavWorld& world, const std::function<bool()>& done, int maxSteps, float dt) {
  for (int i = 0; i < maxSteps; ++i) {
    if (done()) return true;
    world.Update(dt);
  }
  return done();
}

namespace {
// Into the box's frame: local x, z.
Vector2 Local(Vector3 p, const NavBox& b) {
  // Undoes the turn made in AddObstacleBoxTriangles: at yaw 90 a point 1 away towards -z comes out
  // at local x = 1. The result's y holds local z.
  const float yaw = b.yaw * Mathf::Deg2Rad, c = std::cos(yaw), s = std::sin(yaw);
  const float dx = p.x - b.centre.x, dz = p.z - b.centre.z;
  return {c * dx - s * dz, s * dx + c * dz};
}
}  // namespace

float DistanceToBox(Vector3 p, const NavBox& b) {
  const Vector2 l = Local(p, b);
  // Only the overhang past each side counts, so a point over the footprint is at distance 0. With
  // half-extents of 1, local (4, 5) overhangs by (3, 4) and is 5 away.
  const float dx = std::fmax(std::fabs(l.x) - b.halfExtents.x, 0.f), dz = std::fmax(std::fabs(l.y) - b.halfExtents.z, 0.f);
  return std::sqrt(dx * dx + dz * dz);
}

// The comparison is strict and inside points are at distance 0, so this can hold only for a
// positive margin.
bool InsideBox(Vector3 p, const NavBox& box, float margin) { return DistanceToBox(p, box) < margin; }

bool SegmentCrossesBox(Vector3 a, Vector3 b, const NavBox& box, float margin) {
  // Slab test in the box's frame for the segment passing through it.
  const Vector2 la = Local(a, box), lb = Local(b, box), d = lb - la;
  const float h[2] = {box.halfExtents.x, box.halfExtents.z}, p[2] = {la.x, la.y}, dd[2] = {d.x, d.y};
  float t0 = 0.f, t1 = 1.f;
  bool through = true;
  for (int k = 0; k < 2 && through; ++k) {
    // Parallel to this pair of sides, where the division below would blow up: the segment is
    // between them along its whole length or not at all. A zero-length segment takes this branch
    // on both axes.
    if (std::fabs(dd[k]) < 1e-9f) {
      through = std::fabs(p[k]) < h[k];
      continue;
    }
    float ta = (-h[k] - p[k]) / dd[k], tb = (h[k] - p[k]) / dd[k];
    if (ta > tb) std::swap(ta, tb);
    // [t0, t1] is the part of the segment between the sides tested so far. From (-3, 0) to (3, 0)
    // with half-extents of 1, x leaves 1/3 to 2/3 and z removes nothing, so it passes through.
    // Merely touching a side leaves an empty range and falls to the margin tests.
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    through = t0 < t1;
  }
  if (through) return true;
  // Otherwise the closest approach is at an end of the segment or at a corner of the box.
  if (DistanceToBox(a, box) < margin || DistanceToBox(b, box) < margin) return true;
  for (int i = 0; i < 4; ++i) {
    const Vector2 c((i & 1) ? h[0] : -h[0], (i & 2) ? h[1] : -h[1]);
    const float len2 = Vector2::Dot(d, d);
    // Where along the segment it is closest to this corner; a zero-length segment uses its start.
    const float t = len2 > 0 ? Mathf::Clamp01(Vector2::Dot(c - la, d) / len2) : 0.f;
    if ((la + d * t - c).magnitude() < margin) return true;
  }
  return false;
}

float PathLength(const std::vector<Vector3>& c) {
  float d = 0.f;
  // Starting at 1 gives 0 for an empty or single-point path, with no size() - 1 to wrap around.
  for (size_t i = 1; i < c.size(); ++i) d += Vector3::Distance(c[i - 1], c[i]);
  return d;
}

}  // namespace ih::navtest
