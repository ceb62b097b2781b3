#pragma once
// Where the navigation mesh comes from: the geometry of a group of objects, built at Start and on
// BuildNavMesh(). Every enabled surface of the world goes into the one mesh, which is rebuilt when a
// surface comes or goes; the build settings of the first surface apply to all of them.
#include "engine/core/Component.h"
#include "engine/math/Vector.h"
#include "engine/nav/NavWorld.h"

namespace ih {

class NavSystem;

enum class CollectObjects { All, Volume, Children };
enum class NavMeshCollectGeometry { RenderMeshes, PhysicsColliders };

class NavMeshSurface : public Behaviour {
 public:
  // Children: this object and its descendants. Volume: objects whose bounds meet the box `center` /
  // `size` in this object's space, and the mesh is clipped to that box. All: every active object.
  CollectObjects collectObjects = CollectObjects::Children;
  Vector3 size{10.f, 10.f, 10.f};
  Vector3 center{0.f, 2.f, 0.f};
  int layerMask = ~0;
  NavMeshCollectGeometry useGeometry = NavMeshCollectGeometry::RenderMeshes;

  float agentRadius = 0.5f;  // clearance kept from walls and carved obstacles
  float agentHeight = 2.f;
  float maxSlope = 45.f;     // degrees
  float stepHeight = 0.4f;
  float cellSize = 0.f;      // horizontal voxel size; 0 picks half the agent radius
  int tileSize = 64;         // cells along a tile's side

  // Rebuilds the world's mesh from every enabled surface now. False when nothing walkable came out.
  bool BuildNavMesh();

  NavBuildSettings BuildSettings() const;

  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class NavSystem;
  void Register();
  NavSystem* system_ = nullptr;
  bool registered_ = false;
};

// Tunes how the objects at and below it enter a surface's build.
class NavMeshModifier : public Behaviour {
 public:
  bool ignoreFromBuild = false;  // not geometry at all
  bool notWalkable = false;      // solid: cut out of the mesh like a static obstacle
  bool applyToChildren = true;
};

}  // namespace ih
