#pragma once
// A Detour crowd driven directly, without the engine's navigation layer: the baseline the navigation and
// town benchmarks read their agents against. It retargets as NavWorld does, dragging the path end for a
// destination that moved a little and planning again otherwise.
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <cmath>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/nav/NavWorld.h"

namespace ih::bench {

// The same agents driven straight through Detour, with the retargeting NavWorld does.
class RawCrowd {
 public:
  RawCrowd(const dtNavMesh* mesh, const std::vector<Vector3>& starts, const NavAgentParams& np)
      : RawCrowd(mesh, starts, std::vector<NavAgentParams>(starts.size(), np)) {}
  // Each agent with its own parameters (`params[i]` for `starts[i]`), as a level's soldiers and mechs.
  RawCrowd(const dtNavMesh* mesh, const std::vector<Vector3>& starts, const std::vector<NavAgentParams>& params) {
    crowd_ = dtAllocCrowd();
    crowd_->init(512, 2.f, const_cast<dtNavMesh*>(mesh));
    crowd_->getEditableFilter(0)->setIncludeFlags(1);
    dtObstacleAvoidanceParams oa = *crowd_->getObstacleAvoidanceParams(0);
    oa.velBias = 0.5f;
    oa.adaptiveDivs = 5;
    oa.adaptiveRings = 2;
    oa.adaptiveDepth = 2;
    crowd_->setObstacleAvoidanceParams(0, &oa);
    query_ = dtAllocNavMeshQuery();
    query_->init(mesh, 8192);
    filter_.setIncludeFlags(1);
    for (size_t i = 0; i < starts.size(); ++i) {
      const NavAgentParams& np = params[i];
      dtCrowdAgentParams p{};
      p.radius = np.radius;
      p.height = np.height;
      p.maxAcceleration = np.acceleration;
      p.maxSpeed = np.speed;
      p.collisionQueryRange = np.radius * 12.f;
      p.pathOptimizationRange = np.radius * 30.f;
      p.separationWeight = np.separation;
      p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                      DT_CROWD_OBSTACLE_AVOIDANCE | (np.separation > 0.f ? DT_CROWD_SEPARATION : 0);
      crowd_->addAgent(&starts[i].x, &p);
    }
    drift_.assign(starts.size(), 0.f);
  }
  ~RawCrowd() {
    dtFreeNavMeshQuery(query_);
    dtFreeCrowd(crowd_);
  }

  void SetDestination(int i, Vector3 target) {
    const float ext[3] = {2, 2, 2};
    dtPolyRef ref = 0;
    float pos[3];
    if (dtStatusFailed(query_->findNearestPoly(&target.x, ext, &filter_, &ref, pos)) || !ref) return;
    dtCrowdAgent& ag = *crowd_->getEditableAgent(i);
    const float budget = std::fmax(1.f, 0.25f * dtVdist(ag.npos, pos));
    const float moved = dtVdist(ag.targetPos, pos);
    if (ag.targetState == DT_CROWDAGENT_TARGET_VALID && ag.corridor.getLastPoly() == ag.targetRef &&
        drift_[i] + moved <= budget && ag.corridor.moveTargetPosition(pos, query_, &filter_) &&
        ag.corridor.getLastPoly() == ref && dtVdist2DSqr(ag.corridor.getTarget(), pos) < 1e-4f) {
      ag.targetRef = ag.corridor.getLastPoly();
      dtVcopy(ag.targetPos, pos);
      drift_[i] += moved;
      return;
    }
    const bool inFlight = ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                          ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
    if (inFlight && drift_[i] + moved <= budget) return;  // NavWorld attaches it when the search lands
    crowd_->requestMoveTarget(i, ref, pos);
    drift_[i] = 0.f;
  }
  void Update(float dt) { crowd_->update(dt, nullptr); }
  const dtCrowdAgent& Agent(int i) const { return *crowd_->getAgent(i); }

 private:
  dtCrowd* crowd_ = nullptr;
  dtNavMeshQuery* query_ = nullptr;
  dtQueryFilter filter_;
  std::vector<float> drift_;
};

}  // namespace ih::bench
