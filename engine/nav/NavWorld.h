#pragma once
// Navigation for one level: a tiled Recast mesh with a Detour tile cache for carving obstacles and a
// Detour crowd for agents. Knows nothing about scene objects; the nav components sit on top of it.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Vector.h"

class dtNavMesh;

namespace ih {

struct NavBuildSettings {
  float cellSize = 0.25f;    // horizontal voxel size
  float cellHeight = 0.2f;   // vertical voxel size
  float agentRadius = 0.5f;  // walls and obstacles keep this clearance
  float agentHeight = 2.f;
  float maxClimb = 0.4f;     // highest step an agent walks up
  float maxSlope = 45.f;     // degrees
  int tileSize = 64;         // cells along one side of a tile
  int maxObstacles = 1024;   // carving obstacles alive at once (1..16384)
  int maxAgents = 512;
  float maxAgentRadius = 2.f;      // largest agent the crowd's neighbour grid is tuned for
  int tileRebuildsPerUpdate = 4;   // carving work per Update: each rebuilds one tile
  Vector3 snapHalfExtents{2.f, 2.f, 2.f};  // how far a point may be from the mesh to count as on it
};

// A solid box, yaw in degrees about +y.
struct NavBox {
  Vector3 centre;
  Vector3 halfExtents;
  float yaw = 0.f;
};

// World-space geometry. Walkable triangles may be wound either way; the slope limit decides. Obstacle
// triangles and boxes are solid: nothing inside, on top of or under them is walkable.
struct NavBuildInput {
  std::span<const Vector3> vertices;
  std::span<const int> indices;  // three per triangle
  std::span<const Vector3> obstacleVertices;
  std::span<const int> obstacleIndices;
  std::span<const NavBox> obstacleBoxes;
  Bounds bounds;  // the region to build; a zero size means the geometry's own bounds
  // Walkable triangles must also face up: (b - a) x (c - a) points to +y. Undersides of render meshes
  // then stay solid instead of becoming floors.
  bool upFacingOnly = false;
};

enum class NavPathStatus { Complete, Partial, Invalid };

struct NavAgentParams {
  float radius = 0.5f;
  float height = 2.f;
  float speed = 3.5f;
  float acceleration = 8.f;
  float stoppingDistance = 0.f;  // desired velocity is zero this close to the end of the path
  bool obstacleAvoidance = true;
  float separation = 0.f;        // weight pushing apart from neighbours; 0 is off
};

struct NavAgentId {
  int32_t index = -1;
  uint32_t serial = 0;
  explicit operator bool() const { return index >= 0; }
  bool operator==(const NavAgentId&) const = default;
};

struct NavObstacleId {
  int32_t index = -1;
  uint32_t serial = 0;
  explicit operator bool() const { return index >= 0; }
  bool operator==(const NavObstacleId&) const = default;
};

struct NavRaycastHit {
  bool hit = false;   // true when the mesh boundary cuts the line
  Vector3 position;   // where it stops: the hit, or the end of the line
  Vector3 normal;     // boundary normal at the hit
  float distance = 0.f;
};

class NavWorld {
 public:
  static constexpr int kMaxCorners = 32;  // corners returned for one agent, its own position included

  NavWorld();
  ~NavWorld();
  NavWorld(const NavWorld&) = delete;
  NavWorld& operator=(const NavWorld&) = delete;

  // Replaces everything: mesh, obstacles and agents. On failure logs why and leaves the world empty.
  // Touches nothing but this world, so a world no one else uses may be built on another thread.
  bool Build(const NavBuildInput& input, const NavBuildSettings& settings = {});
  // Exchanges everything with `other` (a world built in the background takes this one's place).
  void Swap(NavWorld& other) noexcept { impl_.swap(other.impl_); }
  void Clear();
  bool HasMesh() const;
  const NavBuildSettings& settings() const;
  Bounds bounds() const;

  // Pending carving (a bounded number of tiles), then the crowd.
  void Update(float dt);

  // Carving obstacles, inflated by the build's agent radius; the carve lands during the next Updates.
  // Boxes too large for one tile-cache obstacle are split. Fail (invalid id, logged) without a mesh, on
  // bad sizes, when full, or for a cylinder wider than the cache can carve in one piece.
  NavObstacleId AddBoxObstacle(Vector3 centre, Vector3 halfExtents, float yawDegrees = 0.f);
  NavObstacleId AddCylinderObstacle(Vector3 bottomCentre, float radius, float height);
  bool RemoveObstacle(NavObstacleId id);
  bool CarvingUpToDate() const;

  // Agents. An id goes stale when its agent is removed or the world rebuilt; stale ids are refused
  // (false, zero, Invalid) without logging, since components may outlive a level.
  NavAgentId AddAgent(Vector3 position, const NavAgentParams& params = {});
  bool RemoveAgent(NavAgentId id);
  bool IsValid(NavAgentId id) const;
  int agentCount() const;
  bool SetParams(NavAgentId id, const NavAgentParams& params);
  NavAgentParams GetParams(NavAgentId id) const;

  // False when the point is off the mesh; the agent then keeps what it was doing. A destination that
  // moves only a little along the mesh from a complete path's end drags that end along instead of
  // planning again, so pathPending stays false; a chasing agent may call this every step.
  bool SetDestination(NavAgentId id, Vector3 target);
  bool ResetPath(NavAgentId id);
  bool HasDestination(NavAgentId id) const;
  Vector3 GetDestination(NavAgentId id) const;  // snapped onto the mesh
  // Teleports onto the mesh and drops the destination. False (agent untouched) when off mesh.
  bool Warp(NavAgentId id, Vector3 position);
  // Brakes to a halt and later resumes the same path.
  bool SetStopped(NavAgentId id, bool stopped);
  bool IsStopped(NavAgentId id) const;

  Vector3 GetPosition(NavAgentId id) const;
  Vector3 GetVelocity(NavAgentId id) const;
  Vector3 GetDesiredVelocity(NavAgentId id) const;
  bool IsOnMesh(NavAgentId id) const;

  // From SetDestination until the crowd holds a path for it.
  bool IsPathPending(NavAgentId id) const;
  // While pending: the status of the path being followed meanwhile. Invalid when there is no path.
  NavPathStatus GetPathStatus(NavAgentId id) const;
  // The agent's position, then the straightened corridor to the destination or the end of a partial
  // path. Returns the count written (at most out.size() and kMaxCorners); 0 without a path.
  int GetCorners(NavAgentId id, std::span<Vector3> out) const;
  // Along the corners; Infinity while pending or after a failed request, 0 without a destination.
  float GetRemainingDistance(NavAgentId id) const;

  // Nearest point on the mesh inside the box around `point`.
  std::optional<Vector3> SamplePosition(Vector3 point, Vector3 halfExtents) const;
  // Walks the straight line over the mesh surface from the point nearest `from`.
  NavRaycastHit Raycast(Vector3 from, Vector3 to) const;
  // A one-off path for tools and AI decisions; corners from `from` (snapped) to the end.
  NavPathStatus CalculatePath(Vector3 from, Vector3 to, std::vector<Vector3>& corners) const;

  // For debug drawing and measurements; null without a mesh.
  const dtNavMesh* detourMesh() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace ih
