/*
 * Gathers level geometry for a navigation build. CollectSurfaceGeometry walks the object tree
 * through Collector, which applies modifiers, layers and the optional volume, then passes each
 * object to the render mesh or collider source. These append to one NavGeometry through
 * AddTriangles and AddBox, already in world space, with walkable and solid shapes kept apart.
 * Several surfaces can share a NavGeometry; Input is called once all have been collected, because
 * clipping depends on the whole set.
 */
#include "engine/nav/NavGeometry.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSurface.h"

namespace ih {

namespace {

// The triple product of the transformed axes is negative when the matrix mirrors: a scale of (-1,
// 1, 1) gives -1.
float Determinant3(const Matrix4x4& m) {
  const Vector3 x = m.MultiplyVector({1, 0, 0}), y = m.MultiplyVector({0, 1, 0}), z = m.MultiplyVector({0, 0, 1});
  return Vector3::Dot(x, Vector3::Cross(y, z));
}

// The eight corners in the order the face table below expects.
void BoxCorners(const Matrix4x4& m, Vector3 c, Vector3 size, Vector3* out) {
  // Bits 0, 1 and 2 of the index choose the positive side in x, y and z, so corner 5 is (+x, -y,
  // +z). kBoxFaces depends on this numbering.
  const Vector3 h = size * 0.5f;
  for (int i = 0; i < 8; ++i)
    out[i] = m.MultiplyPoint({c.x + ((i & 1) ? h.x : -h.x), c.y + ((i & 2) ? h.y : -h.y), c.z + ((i & 4) ? h.z : -h.z)});
}

// Outward-facing in the (b - a) x (c - a) sense for a box with positive sizes.
constexpr uint32_t kBoxFaces[36] = {
    0, 4, 6, 0, 6, 2,  // -x
    1, 3, 7, 1, 7, 5,  // +x
    0, 1, 5, 0, 5, 4,  // -y
    2, 6, 7, 2, 7, 3,  // +y
    0, 2, 3, 0, 3, 1,  // -z
    4, 5, 7, 4, 7, 6,  // +z
};

// What modifiers decided for an object: ignore drops its own geometry, notWalkable turns that
// geometry solid.
struct BuildState {
  bool ignore = false;
  bool notWalkable = false;
};

struct Collector {
  const NavMeshSurface& surface;
  NavGeometry& out;
  bool useVolume;
  Bounds volume;

  // Depth first. An inactive object, or one with an enabled agent or obstacle, ends the walk for
  // its whole subtree.
  void Visit(GameObject& g, BuildState inherited) {
    if (!g.activeInHierarchy()) return;
    // Agents and obstacles move or carve; baking them in would leave their shapes behind.
    if (Enabled(g.GetComponent<NavMeshObstacle>()) || Enabled(g.GetComponent<NavMeshAgent>())) return;
    BuildState here = inherited, below = inherited;
    if (NavMeshModifier* m = g.GetComponent<NavMeshModifier>(); Enabled(m)) {
      // A modifier replaces the inherited state and does not add to it, so one with both flags off
      // brings its object back into the build. Without applyToChildren the children keep what came
      // from above.
      here = {m->ignoreFromBuild, m->notWalkable};
      if (m->applyToChildren) below = here;
    }
    // The range check comes first because shifting by a negative or too large layer is undefined.
    // Layer 3 needs bit value 8 in the mask. A masked-out object still has its children visited.
    const bool inMask = g.layer() >= 0 && g.layer() < 32 && ((surface.layerMask >> g.layer()) & 1) != 0;
    if (!here.ignore && inMask) {
      const NavSourceFilter filter{useVolume ? &volume : nullptr};
      if (surface.useGeometry == NavMeshCollectGeometry::RenderMeshes)
        CollectRenderMeshes(g, here.notWalkable, filter, out);
      else
        CollectColliders(g, here.notWalkable, filter, out);
    }
    for (Transform* child : g.transform().children()) Visit(child->gameObject(), below);
  }

  template <typename T>
  static bool Enabled(const T* b) {
    return b && b->enabled();
  }
};

}  // namespace

void NavGeometry::AddTriangles(const Matrix4x4& toWorld, std::span<const Vector3> verts,
                               std::span<const uint32_t> tris, bool solid) {
  std::vector<Vector3>& v = solid ? obstacleVertices : vertices;
  std::vector<int>& idx = solid ? obstacleIndices : indices;
  // Incoming indices count from this call's first vertex. After a box of 8 corners the base is 8,
  // so face 0, 4, 6 is stored as 8, 12, 14.
  const int base = static_cast<int>(v.size());
  for (Vector3 p : verts) v.push_back(toWorld.MultiplyPoint(p));
  const bool mirrored = Determinant3(toWorld) < 0.f;
  // Leftover indices that make no full triangle are dropped: 7 become 6.
  const size_t n = tris.size() - tris.size() % 3;
  for (size_t t = 0; t < n; t += 3) {
    if (tris[t] >= verts.size() || tris[t + 1] >= verts.size() || tris[t + 2] >= verts.size()) continue;
    idx.push_back(base + static_cast<int>(tris[t]));
    // Mirroring reverses the winding, so the last two corners are swapped to keep the face
    // pointing the same way. Input asks for up-facing triangles only, so a floor would otherwise
    // be lost.
    idx.push_back(base + static_cast<int>(tris[mirrored ? t + 2 : t + 1]));
    idx.push_back(base + static_cast<int>(tris[mirrored ? t + 1 : t + 2]));
  }
}

void NavGeometry::AddBox(const Matrix4x4& toWorld, Vector3 c, Vector3 size, bool solid) {
  const Vector3 ax = toWorld.MultiplyVector({1, 0, 0}), ay = toWorld.MultiplyVector({0, 1, 0}),
                az = toWorld.MultiplyVector({0, 0, 1});
  const float lx = ax.magnitude(), ly = ay.magnitude(), lz = az.magnitude();
  const Vector3 h(std::fabs(size.x) * lx * 0.5f, std::fabs(size.y) * ly * 0.5f, std::fabs(size.z) * lz * 0.5f);
  const float eps = 1e-4f;
  // Exact boxes can only turn about y, so the y axis must point straight up, the other two must
  // lie flat, and they must be at right angles, which rules out shear. Tolerances scale with the
  // axis lengths.
  const bool upright = lx > 0.f && ly > 0.f && lz > 0.f && std::fabs(ax.y) < eps * lx && std::fabs(az.y) < eps * lz &&
                       ay.y > 0.f && std::fabs(ay.x) < eps * ly && std::fabs(ay.z) < eps * ly &&
                       std::fabs(Vector3::Dot(ax, az)) < eps * lx * lz;
  // Exact boxes are obstacles, so walkable ones go in as triangles, as do those with no thickness
  // in some direction. For a yaw of 45 the z axis is (0.71, 0, 0.71), and atan2 gives 45 back.
  if (solid && upright && h.x > 0.f && h.y > 0.f && h.z > 0.f) {
    // Yaw turns +z towards +x; a mirrored x axis leaves the same solid.
    boxes.push_back({toWorld.MultiplyPoint(c), h, std::atan2(az.x, az.z) * Mathf::Rad2Deg});
    return;
  }
  Vector3 corners[8];
  // Corners stay in object space because AddTriangles applies the matrix; using it here too would
  // transform them twice. Sizes are made positive to suit the face table.
  BoxCorners(Matrix4x4::identity(), c, {std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)}, corners);
  AddTriangles(toWorld, corners, kBoxFaces, solid);
}

void NavGeometry::AddRegion(const Bounds& r) {
  // The first region replaces the default bounds, which would otherwise be merged into the union.
  if (clippedSurfaces == 0)
    region = r;
  else
    region.Encapsulate(r);
  ++clippedSurfaces;
}

NavBuildInput NavGeometry::Input() const {
  NavBuildInput in;
  in.vertices = vertices;
  in.indices = indices;
  in.obstacleVertices = obstacleVertices;
  in.obstacleIndices = obstacleIndices;
  in.obstacleBoxes = boxes;
  // With two surfaces and only one volume the build stays unclipped, or the other surface's
  // geometry would be cut off.
  if (surfaces > 0 && clippedSurfaces == surfaces) in.bounds = region;
  in.upFacingOnly = true;
  return in;
}

Bounds WorldBounds(const Matrix4x4& toWorld, const Bounds& local) {
  Vector3 corners[8];
  BoxCorners(toWorld, local.center, local.size, corners);
  // Starting from a corner keeps the origin out of the result. A unit cube turned 45 degrees about
  // y comes out 1.41 wide in x and z.
  Bounds b(corners[0], {});
  for (const Vector3& p : corners) b.Encapsulate(p);
  return b;
}

void CollectSurfaceGeometry(const NavMeshSurface& surface, NavGeometry& out) {
  ++out.surfaces;
  Collector c{surface, out, surface.collectObjects == CollectObjects::Volume, {}};
  if (c.useVolume) {
    c.volume = WorldBounds(surface.transform().localToWorldMatrix(), Bounds(surface.center, surface.size));
    out.AddRegion(c.volume);
  }
  if (surface.collectObjects == CollectObjects::Children) {
    // The walk starts at the surface's own object with a clean state, so its own geometry counts
    // and modifiers on its parents do not.
    c.Visit(surface.gameObject(), {});
    return;
  }
  for (GameObject* root : World::Current().RootObjects()) c.Visit(*root, {});
}

}  // namespace ih
