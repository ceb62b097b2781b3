/*
 * Ties a game object to an agent in the NavWorld owned by the NavSystem. Enabling registers the
 * component and joins it to the mesh; from then on BeforeStep pushes outside transform and
 * parameter changes into the world, and AfterStep copies the simulated position and heading back.
 * The id is valid only while joined, so queries check it and otherwise return a fallback. The
 * transform version saved in writtenVersion_ tells the component's own writes from moves made by
 * the game.
 */
#include "engine/nav/NavMeshAgent.h"

#include <array>
#include <cmath>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavSystem.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_ENUM(NavMeshPathStatus, {{"PathComplete", 0}, {"PathPartial", 1}, {"PathInvalid", 2}});
IH_ENUM(ObstacleAvoidanceType, {{"NoObstacleAvoidance", 0},
                                {"LowQualityObstacleAvoidance", 1},
                                {"MedQualityObstacleAvoidance", 2},
                                {"GoodQualityObstacleAvoidance", 3},
                                {"HighQualityObstacleAvoidance", 4}});

IH_RECORD(NavMeshPath) {
  t.Field("corners", &NavMeshPath::corners);
  t.Field("status", &NavMeshPath::status);
}

// Only settings are registered; the stop flag, the destination and the world id are runtime state
// and stay out of the list.
IH_COMPONENT(NavMeshAgent, Behaviour) {
  t.Field("speed", &NavMeshAgent::speed);
  t.Field("angularSpeed", &NavMeshAgent::angularSpeed);
  t.Field("acceleration", &NavMeshAgent::acceleration);
  t.Field("stoppingDistance", &NavMeshAgent::stoppingDistance);
  t.Field("radius", &NavMeshAgent::radius);
  t.Field("height", &NavMeshAgent::height);
  t.Field("baseOffset", &NavMeshAgent::baseOffset);
  t.Field("autoBraking", &NavMeshAgent::autoBraking);
  t.Field("updatePosition", &NavMeshAgent::updatePosition);
  t.Field("updateRotation", &NavMeshAgent::updateRotation);
  t.Field("obstacleAvoidanceType", &NavMeshAgent::obstacleAvoidanceType);
  t.Field("avoidancePriority", &NavMeshAgent::avoidancePriority);
}

namespace {

// Exact float comparison is wanted, as the slightest edit has to count. A field added to
// NavAgentParams needs a term here too, or changes to it alone will not be noticed.
bool Same(const NavAgentParams& a, const NavAgentParams& b) {
  return a.radius == b.radius && a.height == b.height && a.speed == b.speed && a.acceleration == b.acceleration &&
         a.stoppingDistance == b.stoppingDistance && a.obstacleAvoidance == b.obstacleAvoidance &&
         a.separation == b.separation;
}

NavMeshPathStatus ToStatus(NavPathStatus s) {
  switch (s) {
    case NavPathStatus::Complete: return NavMeshPathStatus::PathComplete;
    case NavPathStatus::Partial: return NavMeshPathStatus::PathPartial;
    case NavPathStatus::Invalid: return NavMeshPathStatus::PathInvalid;
  }
  return NavMeshPathStatus::PathInvalid;
}

// Destinations often come from another frame of reference at another height than the mesh (the
// proxies' reference ground lies far below the visible level), so a target with nothing near it
// looks straight up and down through the whole mesh before giving up.
std::optional<Vector3> SnapThroughColumn(const NavWorld& w, Vector3 target) {
  // An infinite or NaN height would make the search reach below non-finite as well.
  if (!std::isfinite(target.y)) return std::nullopt;
  const Vector3 box = w.settings().snapHalfExtents;
  const Bounds b = w.bounds();
  // The reach covers the mesh's full height from wherever the target is. With the target at y 100,
  // a mesh from -5 to 5 and a box height of 2, it is 100 + 5 + 2 = 107, which goes down to -7,
  // just past the bottom. Sideways the usual snap extents stay.
  const float reach = std::fabs(target.y - b.center.y) + b.extents().y + box.y;
  return w.SamplePosition(target, {box.x, reach, box.z});
}

}  // namespace

// A stored id can outlive its agent, so the world is asked each time.
bool NavMeshAgent::Joined() const { return system_ && system_->nav_.IsValid(id_); }

NavAgentParams NavMeshAgent::Params() const {
  NavAgentParams p;
  p.radius = radius;
  p.height = height;
  p.speed = speed;
  p.acceleration = acceleration;
  p.stoppingDistance = stoppingDistance;
  // The quality levels collapse into avoidance being on or off.
  p.obstacleAvoidance = obstacleAvoidanceType != ObstacleAvoidanceType::NoObstacleAvoidance;
  return p;
}

// The world works with points on the mesh while the transform sits baseOffset above them, so this
// subtracts what the write-backs add.
Vector3 NavMeshAgent::FeetOfTransform() const { return transform().position() - Vector3(0.f, baseOffset, 0.f); }

bool NavMeshAgent::Join(Vector3 at) {
  NavWorld& w = system_->nav_;
  if (!w.HasMesh()) return false;  // waits quietly: the mesh may be built later this frame
  // Recorded before the attempt, so that after a failure BeforeStep can tell whether the
  // parameters have changed since.
  applied_ = Params();
  if (!w.SamplePosition(at, w.settings().snapHalfExtents)) {
    if (!warnedOffMesh_)
      Log::Warning(Str("NavMeshAgent '", gameObject().name(), "' at ", at,
                       " is not on the navigation mesh; it stays idle until moved or warped onto it"));
    // One warning per stay off the mesh: the flag holds back repeats until a join succeeds or the
    // component is enabled again.
    warnedOffMesh_ = true;
    return false;
  }
  id_ = w.AddAgent(at, applied_);
  if (!id_) return false;
  warnedOffMesh_ = false;
  // The new agent has to be told of a stop and a destination set earlier. A destination the world
  // refuses is forgotten, so the flag doesn't promise a path that isn't there.
  if (stopped_) w.SetStopped(id_, true);
  if (hasDestination_ && !w.SetDestination(id_, destination_)) hasDestination_ = false;
  return true;
}

// The destination is kept on purpose, so a Join that follows directly can hand it to the new
// agent.
void NavMeshAgent::Leave() {
  if (Joined()) system_->nav_.RemoveAgent(id_);
  id_ = {};
}

// The destination is cleared but the stop flag isn't, so an agent stopped before being disabled is
// still stopped when it comes back.
void NavMeshAgent::OnEnable() {
  system_ = NavSystem::Current();
  if (!system_) return;
  system_->Add(*this);
  hasDestination_ = false;
  warnedOffMesh_ = false;
  writtenVersion_ = transform().worldVersion();
  // With surfaces about to be rebuilt, the rebuild places every agent.
  if (!system_->MeshPending()) Join(FeetOfTransform());
}

void NavMeshAgent::OnDisable() {
  if (!system_) return;
  // Must come before system_ is cleared, as removing the agent goes through it.
  Leave();
  system_->Remove(*this);
  system_ = nullptr;
  hasDestination_ = false;
}

void NavMeshAgent::AfterRebuild() {
  // Ids from before the rebuild are dropped without removing anything, and Join then makes a new
  // agent at the transform's place with the remembered destination.
  id_ = {};
  writtenVersion_ = transform().worldVersion();
  Join(FeetOfTransform());
}

void NavMeshAgent::BeforeStep() {
  NavWorld& w = system_->nav_;
  const uint32_t version = transform().worldVersion();
  if (!w.IsValid(id_)) {
    // Idle: try again once moved or given other parameters.
    if (version != writtenVersion_ || !Same(Params(), applied_)) {
      // Saved before the attempt, so a failed join isn't repeated for the same move.
      writtenVersion_ = version;
      Join(FeetOfTransform());
    }
    return;
  }
  if (version != writtenVersion_) {
    writtenVersion_ = version;
    // Without updatePosition the transform is the game's own business.
    if (updatePosition) {
      // The game moved the object, so the agent follows it. Unlike the public Warp, this keeps the
      // destination and requests it again from the new place.
      if (!w.Warp(id_, FeetOfTransform())) {
        Leave();
        Join(FeetOfTransform());  // warns, off the mesh
        return;
      }
      if (hasDestination_ && !w.SetDestination(id_, destination_)) hasDestination_ = false;
    }
  }
  const NavAgentParams p = Params();
  if (!Same(p, applied_)) {
    applied_ = p;
    w.SetParams(id_, p);
  }
}

void NavMeshAgent::AfterStep(float dt) {
  if (!updatePosition && !updateRotation) return;
  NavWorld& w = system_->nav_;
  if (!w.IsValid(id_)) return;
  Transform& t = transform();
  bool turned = false;
  Quaternion rotation;
  if (updateRotation) {
    Vector3 v = w.GetVelocity(id_);
    // Heading ignores slope, so the object stays upright on ramps.
    v.y = 0.f;
    // The threshold is on the squared speed, so below 0.01 units per second the old rotation
    // stays; a near-zero vector gives no usable direction.
    if (v.sqrMagnitude() > 1e-4f) {
      const Quaternion current = t.rotation();
      // The turn per step is capped: an angularSpeed of 120 with a dt of 0.02 allows 2.4.
      rotation = Quaternion::RotateTowards(current, Quaternion::LookRotation(v), angularSpeed * dt);
      turned = !(rotation == current);
    }
  }
  if (updatePosition) {
    const Vector3 position = w.GetPosition(id_) + Vector3(0.f, baseOffset, 0.f);
    if (turned)
      t.SetPositionAndRotation(position, rotation);
    else if (!(position == t.position()))
      t.set_position(position);
  } else if (turned) {
    t.set_rotation(rotation);
  }
  // Taken after the writes above; otherwise the next BeforeStep would mistake them for a move by
  // the game and warp the agent.
  writtenVersion_ = t.worldVersion();
}

bool NavMeshAgent::SetDestination(Vector3 target) {
  if (!system_) return false;
  // A pending build has to finish first, since it replaces agents and would leave the id checked
  // below out of date.
  system_->EnsureBuilt();
  NavWorld& w = system_->nav_;
  if (!w.IsValid(id_)) return false;
  // The plain snap first: it is the common case and the crowd does it anyway.
  if (!w.SetDestination(id_, target)) {
    const std::optional<Vector3> below = SnapThroughColumn(w, target);
    if (!below || !w.SetDestination(id_, *below)) return false;
  }
  hasDestination_ = true;
  // Reads back the point the world settled on, so a later rejoin asks for that one and not the raw
  // target.
  destination_ = w.GetDestination(id_);
  return true;
}

// Without a destination this is the agent's own position, so distance checks against it read as
// arrived.
Vector3 NavMeshAgent::destination() const {
  if (Joined() && hasDestination_) return system_->nav_.GetDestination(id_);
  return Joined() ? system_->nav_.GetPosition(id_) : FeetOfTransform();
}

bool NavMeshAgent::pathPending() const { return Joined() && system_->nav_.IsPathPending(id_); }

NavMeshPathStatus NavMeshAgent::pathStatus() const {
  return Joined() ? ToStatus(system_->nav_.GetPathStatus(id_)) : NavMeshPathStatus::PathInvalid;
}

int NavMeshAgent::GetCorners(std::span<Vector3> out) const {
  return Joined() ? system_->nav_.GetCorners(id_, out) : 0;
}

NavMeshPath NavMeshAgent::path() const {
  NavMeshPath p;
  p.status = pathStatus();
  std::array<Vector3, NavWorld::kMaxCorners> buf;
  const int n = GetCorners(buf);
  // Relies on GetCorners returning no more than the buffer holds.
  p.corners.assign(buf.begin(), buf.begin() + n);
  return p;
}

float NavMeshAgent::remainingDistance() const {
  // Infinity keeps an agent off the mesh from passing a test such as remainingDistance <=
  // stoppingDistance.
  return Joined() ? system_->nav_.GetRemainingDistance(id_) : Mathf::Infinity;
}

bool NavMeshAgent::hasPath() const {
  return Joined() && system_->nav_.HasDestination(id_) && system_->nav_.GetPathStatus(id_) != NavPathStatus::Invalid;
}

void NavMeshAgent::set_isStopped(bool stopped) {
  // Remembered even when not joined; Join applies it later.
  stopped_ = stopped;
  if (Joined()) system_->nav_.SetStopped(id_, stopped);
}

bool NavMeshAgent::Warp(Vector3 position) {
  if (!system_) return false;
  system_->EnsureBuilt();
  NavWorld& w = system_->nav_;
  // Cleared before the attempt so that Join can't bring the old destination back; it stays cleared
  // even if the warp fails.
  hasDestination_ = false;
  // A joined agent is moved, an idle one joins at the position. Either failure returns before the
  // transform is touched.
  if (w.IsValid(id_) ? !w.Warp(id_, position) : !Join(position)) return false;
  if (updatePosition) transform().set_position(w.GetPosition(id_) + Vector3(0.f, baseOffset, 0.f));
  writtenVersion_ = transform().worldVersion();
  return true;
}

void NavMeshAgent::ResetPath() {
  hasDestination_ = false;
  if (Joined()) system_->nav_.ResetPath(id_);
}

Vector3 NavMeshAgent::velocity() const { return Joined() ? system_->nav_.GetVelocity(id_) : Vector3{}; }
Vector3 NavMeshAgent::desiredVelocity() const { return Joined() ? system_->nav_.GetDesiredVelocity(id_) : Vector3{}; }
bool NavMeshAgent::isOnNavMesh() const { return Joined() && system_->nav_.IsOnMesh(id_); }

Vector3 NavMeshAgent::nextPosition() const {
  // Includes baseOffset, so it compares directly with the transform's position, unlike
  // destination(), which is at mesh level.
  return Joined() ? system_->nav_.GetPosition(id_) + Vector3(0.f, baseOffset, 0.f) : transform().position();
}

}  // namespace ih
