#pragma once
// World-space build input gathered from the objects of navigation surfaces.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"
#include "engine/nav/NavWorld.h"

namespace ih {

class GameObject;
class NavMeshSurface;

struct NavGeometry {
  std::vector<Vector3> vertices;
  std::vector<int> indices;
  std::vector<Vector3> obstacleVertices;
  std::vector<int> obstacleIndices;
  std::vector<NavBox> boxes;
  // The build is clipped to the union of the surfaces' regions only when every surface has one.
  Bounds region;
  int surfaces = 0;
  int clippedSurfaces = 0;

  // Object-space triangles (a, b, c facing along (b - a) x (c - a)) through `toWorld`; a mirroring
  // matrix keeps them facing the same way. Solid ones carve, the others are walkable where they face up.
  void AddTriangles(const Matrix4x4& toWorld, std::span<const Vector3> vertices, std::span<const uint32_t> triangles,
                    bool solid);
  // An object-space box; a solid one that only turns about y goes in as an exact box.
  void AddBox(const Matrix4x4& toWorld, Vector3 center, Vector3 size, bool solid);
  void AddRegion(const Bounds& region);

  NavBuildInput Input() const;
};

// Appends what the surface collects.
void CollectSurfaceGeometry(const NavMeshSurface& surface, NavGeometry& out);

// The world box around a local box.
Bounds WorldBounds(const Matrix4x4& toWorld, const Bounds& local);

struct NavSourceFilter {
  const Bounds* volume = nullptr;  // sources must meet it when set
  bool Accepts(const Bounds& worldBounds) const { return !volume || volume->Intersects(worldBounds); }
};

// The sources on one object (not its children).
void CollectRenderMeshes(GameObject& object, bool solid, const NavSourceFilter& filter, NavGeometry& out);
void CollectColliders(GameObject& object, bool solid, const NavSourceFilter& filter, NavGeometry& out);

}  // namespace ih
