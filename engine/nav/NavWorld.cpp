/*
 * Builds a navigation mesh that can be carved at runtime and runs agents, obstacles and path
 * queries on it. Build creates the tile cache, mesh, query and crowd; without them the other calls
 * refuse or return defaults. Agents and obstacles are known by a slot index plus a serial, so an
 * id kept after removal stops matching. Setters change the agent's record and the crowd at once,
 * while Update carves queued tiles, holds agents that have arrived, steps the crowd and then sends
 * on destinations that had to wait for a running search.
 */
#include "engine/nav/NavWorld.h"

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/DetourTileCache.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/nav/NavTileBuilder.h"
#include "engine/nav/NavTileCache.h"

namespace ih {

namespace {

static_assert(sizeof(Vector3) == 3 * sizeof(float), "Vector3 is passed to Detour as float[3]");

// Reads the three members as one array, which rests on the size check above. The pointer lasts
// only as long as the vector it came from.
const float* F(const Vector3& v) { return &v.x; }
Vector3 V(const float* f) { return {f[0], f[1], f[2]}; }
bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

constexpr int kQueryNodes = 8192;
// A path through more polygons than this is cut at its far end, and CalculatePath then reports it
// as Partial.
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxStraightPath = 256;
constexpr float kArrivedEpsilon = 0.01f;

// True while a target has been asked for but no path has come back, so the corridor may still
// belong to the previous target.
bool Pending(unsigned char targetState) {
  return targetState == DT_CROWDAGENT_TARGET_REQUESTING || targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// Returns the first problem or an empty string. A speed of 0 is allowed and simply halts the
// agent, whereas a radius of 0 is refused.
std::string CheckAgentParams(const NavAgentParams& p) {
  auto nonNegative = [](float v) { return std::isfinite(v) && v >= 0.f; };
  if (!std::isfinite(p.radius) || p.radius <= 0.f) return "radius must be positive";
  if (!std::isfinite(p.height) || p.height <= 0.f) return "height must be positive";
  if (!nonNegative(p.speed) || !nonNegative(p.acceleration)) return "speed and acceleration must not be negative";
  if (!nonNegative(p.stoppingDistance) || !nonNegative(p.separation))
    return "stopping distance and separation must not be negative";
  return {};
}

// What the crowd does not keep about an agent, stored under the agent's crowd index. destination
// is the point snapped to the mesh, not the one the caller gave, and destRef is the polygon it
// lies on; both are set together.
struct AgentRecord {
  uint32_t serial = 0;  // 0: slot free
  NavAgentParams params;
  bool stopped = false;
  bool holding = false;  // inside the stopping distance
  bool hasDestination = false;
  bool dirty = false;    // destination moved while a crowd request was in flight
  Vector3 destination;
  dtPolyRef destRef = 0;
  float drift = 0.f;     // how far the destination has been dragged since the last full plan
  NavPathStatus lastStatus = NavPathStatus::Invalid;
};

}  // namespace

// Owns the raw Detour objects. The tile cache keeps pointers to comp, scratch and meshProcess, so
// these must outlive it; the destructor calls Destroy first, while the members still exist.
struct NavWorld::Impl {
  NavBuildSettings settings;
  Bounds bounds;
  uint32_t nextSerial = 1;

  NavPassThroughCompressor comp;
  NavScratchAlloc scratch;
  NavMeshProcess meshProcess;
  dtNavMesh* mesh = nullptr;
  dtTileCache* cache = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  bool carvingUpToDate = true;
  bool carvingFailureLogged = false;

  struct Piece {
    enum Kind { Aabb, Turned, Cylinder } kind;
    Vector3 a, b;  // min/max, centre/half extents, or bottom centre/(radius, height, -)
    float yaw = 0.f;
  };
  static constexpr int kMaxPieces = 16;
  // One caller's obstacle, which may be several cache obstacles after splitting. Serial 0 marks
  // the slot as free, and the first count entries of refs are in use.
  struct ObstacleSlot {
    uint32_t serial = 0;
    int count = 0;
    dtObstacleRef refs[kMaxPieces] = {};
  };
  std::vector<ObstacleSlot> obstacles;
  uint32_t nextObstacleSerial = 1;

  std::vector<AgentRecord> agents;  // by crowd index
  int agentCount = 0;
  std::vector<dtPolyRef> pathPolys;
  std::vector<float> straightVerts;

  Impl() { filter.setIncludeFlags(kNavPolyWalk); }
  ~Impl() { Destroy(); }

  // The crowd and the query point into the mesh, so they go before it. Detour's free functions
  // accept null, so this also cleans up after a build that stopped halfway.
  void Destroy() {
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeTileCache(cache);
    dtFreeNavMesh(mesh);
    crowd = nullptr;
    query = nullptr;
    cache = nullptr;
    mesh = nullptr;
    // The serial counters are deliberately not reset here: ids from before a rebuild then match no
    // new agent or obstacle.
    agents.clear();
    obstacles.clear();
    agentCount = 0;
    carvingUpToDate = true;
  }

  // If slot 3 held serial 7 and was reused with serial 12, the id {3, 7} finds nothing. A result
  // also proves that the crowd exists, so callers can use it without another check. The pointer is
  // good until the next Build or Clear.
  AgentRecord* Find(NavAgentId id) {
    if (!crowd || id.index < 0 || id.index >= static_cast<int>(agents.size())) return nullptr;
    AgentRecord& r = agents[static_cast<size_t>(id.index)];
    return r.serial != 0 && r.serial == id.serial ? &r : nullptr;
  }
  dtCrowdAgent* Agent(NavAgentId id) { return crowd->getEditableAgent(id.index); }

  // findNearestPoly succeeds even when the box holds no polygon, so ref is tested as well. On
  // failure out keeps its old value and ref is 0, or whatever the failed query left.
  bool Snap(Vector3 p, Vector3 halfExtents, dtPolyRef& ref, Vector3& out) const {
    ref = 0;
    if (!query || !Finite(p)) return false;
    float nearest[3];
    if (dtStatusFailed(query->findNearestPoly(F(p), F(halfExtents), &filter, &ref, nearest)) || !ref) return false;
    out = V(nearest);
    return true;
  }

  dtCrowdAgentParams CrowdParams(const AgentRecord& r) const {
    dtCrowdAgentParams p{};
    // Stopping, holding and a zero speed all reach the crowd as a maximum speed of 0: the agent
    // brakes but keeps its path and can go on without a new search.
    const bool halted = r.stopped || r.holding || r.params.speed <= 0.f;
    p.radius = r.params.radius;
    p.height = r.params.height;
    p.maxAcceleration = r.params.acceleration;
    p.maxSpeed = halted ? 0.f : r.params.speed;
    // Both ranges scale with the agent: a radius of 0.5 looks 6 units around for neighbours and up
    // to 15 ahead for shortcuts.
    p.collisionQueryRange = r.params.radius * 12.f;
    p.pathOptimizationRange = r.params.radius * 30.f;
    p.separationWeight = r.params.separation;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    // A halted agent only brakes; sampling avoidance velocities around a zero speed is wasted work.
    if (r.params.obstacleAvoidance && !halted) p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    if (r.params.separation > 0.f) p.updateFlags |= DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    return p;
  }
  // Needed after each change to params, stopped or holding, since the crowd works on its own copy
  // of the values.
  void Apply(int index) {
    const dtCrowdAgentParams p = CrowdParams(agents[static_cast<size_t>(index)]);
    crowd->updateAgentParameters(index, &p);
  }

  // Only meaningful while the target is valid. When the goal cannot be reached the corridor ends
  // on the closest polygon found instead, and the two refs differ.
  static NavPathStatus ValidStatus(const dtCrowdAgent& ag) {
    return ag.corridor.getLastPoly() == ag.targetRef ? NavPathStatus::Complete : NavPathStatus::Partial;
  }

  // Starts a full new plan. The crowd only takes note of it here and searches during its updates,
  // so the path is pending until then.
  void Request(int index, AgentRecord& r) {
    crowd->requestMoveTarget(index, r.destRef, F(r.destination));
    r.drift = 0.f;
    r.dirty = false;
  }

  // Drags the end of a complete path to a nearby destination instead of planning again. Chasing a
  // moving target this way costs a short surface walk; the drift budget grows with the distance to
  // go so far agents keep heading roughly right and close ones re-plan often and cheaply.
  bool Retarget(dtCrowdAgent& ag, AgentRecord& r) {
    if (ag.state != DT_CROWDAGENT_STATE_WALKING || ag.targetState != DT_CROWDAGENT_TARGET_VALID) return false;
    // A partial path has no end at the target that could be dragged, so it needs a new plan.
    if (ag.corridor.getPathCount() == 0 || ag.corridor.getLastPoly() != ag.targetRef) return false;
    const float moved = dtVdist(ag.targetPos, F(r.destination));
    if (moved < 1e-4f) return true;
    // An agent 20 units away may have its end dragged 5 units in total, one 2 units away still
    // gets the minimum of 1. With 3 already used, a further 3 at distance 20 makes 6 and forces a
    // new plan. Without this limit, many small moves could stretch the corridor into a long
    // detour.
    const float budget = std::fmax(1.f, 0.25f * dtVdist(ag.npos, F(r.destination)));
    if (r.drift + moved > budget) return false;
    // The corridor's end may already have moved when one of the checks below returns false, so
    // callers must follow a false with Request.
    if (!ag.corridor.moveTargetPosition(F(r.destination), query, &filter)) return false;
    // Blocked on the way, or walked to a different level than the one the destination snapped to.
    if (ag.corridor.getLastPoly() != r.destRef ||
        dtVdist2DSqr(ag.corridor.getTarget(), F(r.destination)) > kArrivedEpsilon * kArrivedEpsilon)
      return false;
    // The crowd's own target has to change along with the corridor; otherwise ValidStatus would
    // compare with the old polygon and call the path partial.
    ag.targetRef = ag.corridor.getLastPoly();
    dtVcopy(ag.targetPos, F(r.destination));
    r.drift += moved;
    return true;
  }

  // Distance along the crowd's own look-ahead corners when they reach the end of the path.
  static bool WithinOfEnd(const dtCrowdAgent& ag, float distance) {
    if (ag.state != DT_CROWDAGENT_STATE_WALKING || ag.targetState != DT_CROWDAGENT_TARGET_VALID) return false;
    // Without the end flag on the last corner, the path runs on past the look-ahead and its length
    // is unknown, so the agent is not treated as near.
    if (ag.ncorners == 0 || !(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return false;
    float left = distance;
    const float* prev = ag.npos;
    // Measures along the corners, so a goal behind a wall does not count as close. With distance 2
    // and legs of 1.5 and 1, left goes to 0.5 and then -0.5, and the answer is false.
    for (int i = 0; i < ag.ncorners && left >= 0.f; ++i) {
      left -= dtVdist(prev, &ag.cornerVerts[i * 3]);
      prev = &ag.cornerVerts[i * 3];
    }
    return left >= 0.f;
  }

  // Corners of the agent's corridor with its position first.
  int Corners(const dtCrowdAgent& agConst, float* verts, unsigned char* flags) const {
    auto& ag = const_cast<dtCrowdAgent&>(agConst);  // findCorners only reads, but is not const
    dtVcopy(verts, ag.npos);
    flags[0] = DT_STRAIGHTPATH_START;
    if (ag.corridor.getPathCount() == 0) return 1;
    dtPolyRef polys[kMaxCorners];
    // One entry fewer is asked for because the agent's own position takes the first. Callers must
    // provide kMaxCorners entries in both arrays.
    const int n = ag.corridor.findCorners(verts + 3, flags + 1, polys, kMaxCorners - 1, query, &filter);
    return n + 1;
  }

  // Carves everything queued in one go, whatever tileRebuildsPerUpdate says, so it can take
  // noticeably longer than an Update. The zero time step leaves the agents alone, and guard keeps
  // the loop from running forever.
  void Flush() {
    bool done = false;
    for (int guard = 0; !done && guard < 1 << 20; ++guard) cache->update(0.f, mesh, &done);
    carvingUpToDate = true;
  }

  // The count stops at 32, which is still above DT_MAX_TOUCHED_TILES, so comparing with that limit
  // holds. Floors stacked in one tile are separate cache tiles and count one by one.
  int TouchedTiles(const float* bmin, const float* bmax) const {
    dtCompressedTileRef touched[32];
    int n = 0;
    cache->queryTiles(bmin, bmax, touched, &n, 32);
    return n;
  }

  // The cache carves an obstacle into at most DT_MAX_TOUCHED_TILES tiles and silently skips the rest,
  // so a box is halved along its longer side until every piece fits.
  bool SplitBox(Vector3 c, Vector3 h, float yaw, bool aligned, Piece* out, int& n, int depth) const {
    // A turned box is measured by a square around it: half extents of 4 and 1 give a reach of 5.64
    // both ways, so it may need more pieces than the same box unturned.
    const float reach = aligned ? 0.f : 1.41f * std::fmax(h.x, h.z);  // the cache's bound for a turned box
    const Vector3 e = aligned ? h : Vector3(reach, h.y, reach);
    const float bmin[3] = {c.x - e.x, c.y - e.y, c.z - e.z}, bmax[3] = {c.x + e.x, c.y + e.y, c.z + e.z};
    if (TouchedTiles(bmin, bmax) <= DT_MAX_TOUCHED_TILES) {
      // No room for another piece fails the whole box; the caller then submits nothing, so an
      // obstacle is never carved in part.
      if (n == kMaxPieces) return false;
      out[n++] = aligned ? Piece{Piece::Aabb, c - h, c + h, 0.f} : Piece{Piece::Turned, c, h, yaw};
      return true;
    }
    // Halving works on x and z only, so a box that touches too many floors above each other may
    // never fit. The depth limit ends the recursion for those.
    if (depth == 8) return false;
    const bool alongX = h.x >= h.z;
    Vector3 half = h;
    (alongX ? half.x : half.z) *= 0.5f;
    const float lx = alongX ? half.x : 0.f, lz = alongX ? 0.f : half.z;
    const float cs = std::cos(yaw), sn = std::sin(yaw);
    // The halves shift along the box's own turned axis, so they meet exactly in the middle. A half
    // extent of 8 along x becomes two of 4, centred 4 to either side. Aligned boxes come with yaw
    // 0, which leaves the shift along x or z.
    const Vector3 off(cs * lx + sn * lz, 0.f, -sn * lx + cs * lz);
    return SplitBox(c + off, half, yaw, aligned, out, n, depth + 1) &&
           SplitBox(c - off, half, yaw, aligned, out, n, depth + 1);
  }

  dtStatus AddPiece(const Piece& p, dtObstacleRef* ref) {
    switch (p.kind) {
      case Piece::Aabb: return cache->addBoxObstacle(F(p.a), F(p.b), ref);
      case Piece::Turned: return cache->addBoxObstacle(F(p.a), F(p.b), p.yaw, ref);
      case Piece::Cylinder: return cache->addObstacle(F(p.a), p.b.x, p.b.y, ref);
    }
    return DT_FAILURE;
  }

  // Queues a request, finishing the queued carving first when the cache's request list is full.
  template <typename Fn>
  dtStatus WithRoom(Fn request) {
    // The request may run twice, so it must not change anything of ours when it fails.
    dtStatus st = request();
    if (dtStatusFailed(st) && dtStatusDetail(st, DT_BUFFER_TOO_SMALL)) {
      Flush();
      st = request();
    }
    return st;
  }

  // Puts all pieces of one obstacle into a free slot, or none of them. The serial is written last,
  // so the slot still counts as free if a piece fails. Nothing is carved yet; that is left to
  // Update.
  NavObstacleId Submit(const char* what, const Piece* pieces, int count) {
    size_t slot = 0;
    while (slot < obstacles.size() && obstacles[slot].serial) ++slot;
    if (slot == obstacles.size()) {
      Log::Error(Str("NavWorld: cannot add ", what, " obstacle: all ", settings.maxObstacles, " slots are in use"));
      return {};
    }
    ObstacleSlot& s = obstacles[slot];
    s.count = 0;
    for (int i = 0; i < count; ++i) {
      dtObstacleRef ref = 0;
      const dtStatus st = WithRoom([&] { return AddPiece(pieces[i], &ref); });
      if (dtStatusFailed(st) || !ref) {
        Log::Error(Str("NavWorld: cannot add ", what, " obstacle: the tile cache has no room left"));
        // Takes back the pieces that did get in, so a refused obstacle leaves no hole behind.
        for (int k = 0; k < s.count; ++k) WithRoom([&] { return cache->removeObstacle(s.refs[k]); });
        // Pieces queued and taken back still leave work for Update. If the very first piece failed
        // nothing was added, and the flag keeps its value.
        carvingUpToDate = s.count == 0 && carvingUpToDate;
        s.count = 0;
        return {};
      }
      s.refs[s.count++] = ref;
    }
    s.serial = nextObstacleSerial++;
    // Serial 0 means a free slot, so the counter jumps over it when it wraps round.
    if (nextObstacleSerial == 0) nextObstacleSerial = 1;
    carvingUpToDate = false;
    return {static_cast<int32_t>(slot), s.serial};
  }
};

NavWorld::NavWorld() : impl_(std::make_unique<Impl>()) {}
NavWorld::~NavWorld() = default;

// Drops the mesh with all its agents and obstacles; the settings remain as they were last given to
// Build.
void NavWorld::Clear() {
  impl_->Destroy();
  impl_->bounds = {};
}

bool NavWorld::HasMesh() const { return impl_->mesh != nullptr; }
const NavBuildSettings& NavWorld::settings() const { return impl_->settings; }
Bounds NavWorld::bounds() const { return impl_->bounds; }
const dtNavMesh* NavWorld::detourMesh() const { return impl_->mesh; }
bool NavWorld::CarvingUpToDate() const { return impl_->carvingUpToDate; }

// The old mesh goes before the new one is tried, so a failed build leaves the world empty and not
// on its previous mesh. Agents and obstacles have to be added again after either outcome.
bool NavWorld::Build(const NavBuildInput& input, const NavBuildSettings& settings) {
  Impl& w = *impl_;
  Clear();
  w.settings = settings;
  NavLayerSet layers;
  if (!BuildNavLayers(input, settings, w.comp, layers)) return false;
  auto fail = [&](std::string_view why) {
    Log::Error(Str("NavWorld: build failed: ", why));
    Clear();
    return false;
  };

  const int nlayers = static_cast<int>(layers.layers.size());
  // Tile and polygon numbers share 22 bits of a 32-bit polygon id, leaving 10 for the salt that
  // tells a rebuilt tile from its predecessor. 100 layers round up to 128, which takes 7 bits and
  // leaves 15, or 32768 polygons per tile.
  const int tileBits = static_cast<int>(dtIlog2(dtNextPow2(static_cast<unsigned>(nlayers))));
  if (tileBits > 14) return fail(Str(nlayers, " tile layers are more than the 16384 poly ids can address"));
  const int polyBits = 22 - tileBits;

  dtTileCacheParams tcp{};
  dtVcopy(tcp.orig, F(layers.bmin));
  tcp.cs = settings.cellSize;
  tcp.ch = settings.cellHeight;
  tcp.width = settings.tileSize;
  tcp.height = settings.tileSize;
  tcp.walkableHeight = settings.agentHeight;
  tcp.walkableRadius = settings.agentRadius;
  tcp.walkableClimb = settings.maxClimb;
  tcp.maxSimplificationError = 1.3f;
  tcp.maxTiles = nlayers;
  // Removed obstacles hold their cache entries until carved out again, and big boxes take several.
  tcp.maxObstacles = std::min(65535, settings.maxObstacles * 2 + 64);
  w.cache = dtAllocTileCache();
  if (!w.cache || dtStatusFailed(w.cache->init(&tcp, &w.scratch, &w.comp, &w.meshProcess)))
    return fail("tile cache initialisation");

  dtNavMeshParams np{};
  dtVcopy(np.orig, F(layers.bmin));
  np.tileWidth = layers.tileWidth;
  np.tileHeight = layers.tileWidth;
  np.maxTiles = 1 << tileBits;
  np.maxPolys = 1 << polyBits;
  w.mesh = dtAllocNavMesh();
  if (!w.mesh || dtStatusFailed(w.mesh->init(&np))) return fail("navigation mesh initialisation");
  // Has to be set before the first tile is meshed, because the mesh pass compares each tile with
  // it as it is made.
  w.meshProcess.maxPolysPerTile = np.maxPolys;
  w.meshProcess.largestTile = 0;

  for (NavTileLayer& l : layers.layers) {
    // The flag makes the cache free the data itself. If adding fails, the pointer stays in the
    // list and the NavLayerSet frees it.
    if (dtStatusFailed(w.cache->addTile(l.data, l.size, DT_COMPRESSEDTILE_FREE_DATA, nullptr)))
      return fail("adding a tile layer");
    l.data = nullptr;  // owned by the cache now
  }
  // Meshes every layer at each grid position; positions without layers succeed and add nothing.
  for (int ty = 0; ty < layers.tilesZ; ++ty)
    for (int tx = 0; tx < layers.tilesX; ++tx)
      if (dtStatusFailed(w.cache->buildNavMeshTilesAt(tx, ty, w.mesh)))
        return fail(Str("building the mesh of tile (", tx, ", ", ty, ")"));
  if (w.meshProcess.largestTile > np.maxPolys)
    return fail(Str("a tile has ", w.meshProcess.largestTile, " polygons, more than ", np.maxPolys,
                    "; use a smaller tile size"));
  // Room for the largest tile seen and then some, since carved tiles have more outlines to trace.
  w.scratch.reset();
  w.scratch.Reserve(w.scratch.peak() * 2);

  w.query = dtAllocNavMeshQuery();
  if (!w.query || dtStatusFailed(w.query->init(w.mesh, kQueryNodes))) return fail("query initialisation");
  w.crowd = dtAllocCrowd();
  if (!w.crowd || !w.crowd->init(settings.maxAgents, settings.maxAgentRadius, w.mesh))
    return fail("crowd initialisation");
  // The crowd plans with a filter of its own. It needs the same flags as w.filter, or agents and
  // direct queries would disagree about where one can walk.
  w.crowd->getEditableFilter(0)->setIncludeFlags(kNavPolyWalk);
  dtObstacleAvoidanceParams oa = *w.crowd->getObstacleAvoidanceParams(0);
  // Two rings of five directions refined twice: enough to pass each other in a crowd of hundreds.
  oa.velBias = 0.5f;
  oa.adaptiveDivs = 5;
  oa.adaptiveRings = 2;
  oa.adaptiveDepth = 2;
  w.crowd->setObstacleAvoidanceParams(0, &oa);

  // Sized once to the limits, so a crowd index is also the index of its record. Submit likewise
  // takes a full obstacle list as the sign that no slots are left.
  w.agents.assign(static_cast<size_t>(settings.maxAgents), AgentRecord{});
  w.obstacles.assign(static_cast<size_t>(settings.maxObstacles), Impl::ObstacleSlot{});
  w.pathPolys.resize(kMaxPathPolys);
  w.straightVerts.resize(kMaxStraightPath * 3);
  w.bounds.SetMinMax(layers.bmin, layers.bmax);
  w.carvingFailureLogged = false;
  return true;
}

void NavWorld::Update(float dt) {
  Impl& w = *impl_;
  if (!w.mesh) return;
  // Limits the carving per call, so a large change spreads over several frames. It comes before
  // the time check and therefore also proceeds with a step of 0, as in a paused game.
  for (int i = 0; i < w.settings.tileRebuildsPerUpdate && !w.carvingUpToDate; ++i) {
    const dtStatus st = w.cache->update(dt, w.mesh, &w.carvingUpToDate);
    if (dtStatusFailed(st) && !w.carvingFailureLogged) {
      Log::Error("NavWorld: rebuilding a carved tile failed; it keeps its previous mesh");
      w.carvingFailureLogged = true;
    }
  }
  // Written as a negation so that NaN is refused along with zero and negative steps.
  if (!(dt > 0.f) || !std::isfinite(dt)) return;

  for (size_t i = 0; i < w.agents.size(); ++i) {
    AgentRecord& r = w.agents[i];
    if (!r.serial) continue;
    const int index = static_cast<int>(i);
    // Decided before the crowd steps, from the corners of its last update, so an agent that has
    // come close enough starts to brake in this very step. If the goal moves away the agent is
    // released the same way. Parameters are sent only when the answer changes.
    const bool hold =
        r.params.stoppingDistance > 0.f && Impl::WithinOfEnd(*w.crowd->getAgent(index), r.params.stoppingDistance);
    if (hold != r.holding) {
      r.holding = hold;
      w.Apply(index);
    }
  }

  w.crowd->update(dt, nullptr);

  for (size_t i = 0; i < w.agents.size(); ++i) {
    AgentRecord& r = w.agents[i];
    if (!r.serial) continue;
    const int index = static_cast<int>(i);
    dtCrowdAgent& ag = *w.crowd->getEditableAgent(index);
    // Runs after the crowd's update, since that is where searches finish. The newest destination
    // is attached to the path just found, or planned afresh if it cannot be dragged there.
    if (r.dirty && !Pending(ag.targetState)) {
      if (!w.Retarget(ag, r)) w.Request(index, r);
      r.dirty = false;
    }
    // Remembered so that GetPathStatus has an answer while the next search is running.
    if (ag.targetState == DT_CROWDAGENT_TARGET_VALID) r.lastStatus = Impl::ValidStatus(ag);
  }
}

NavObstacleId NavWorld::AddBoxObstacle(Vector3 centre, Vector3 halfExtents, float yawDegrees) {
  Impl& w = *impl_;
  if (!w.cache) {
    Log::Error("NavWorld: box obstacle added without a navigation mesh");
    return {};
  }
  if (!Finite(centre) || !Finite(halfExtents) || !std::isfinite(yawDegrees) || halfExtents.x <= 0.f ||
      halfExtents.y <= 0.f || halfExtents.z <= 0.f) {
    Log::Error(Str("NavWorld: box obstacle needs a finite centre and positive half extents, got ", centre, " ",
                   halfExtents));
    return {};
  }
  // Carving marks cells without eroding, so the agents' clearance goes into the shape. Half a cell
  // lower so a box resting on the floor catches the floor's voxels.
  const float r = w.settings.agentRadius, lower = w.settings.cellHeight * 0.5f;
  const Vector3 c(centre.x, centre.y - lower, centre.z);
  // With cellHeight 0.2, agentRadius 0.5 and a box of half extents 1 resting on 0, the centre
  // drops to 0.9 and the half height grows to 1.1. The shape then spans -0.2 to 2, so the top
  // stays in place, and the sides reach 1.5.
  Vector3 h(halfExtents.x + r, halfExtents.y + lower, halfExtents.z + r);
  // Quarter turns are exact as axis-aligned boxes, whose bounds are tight.
  const float quarter = Mathf::Repeat(yawDegrees, 90.f), turn = std::fabs(Mathf::DeltaAngle(0.f, yawDegrees));
  // Angles just under a quarter turn count as well, hence the second test. At 270 degrees turn is
  // 90 and the sides swap; at 180 it is 180 and they stay.
  const bool aligned = quarter < 1e-3f || quarter > 90.f - 1e-3f;
  if (aligned && turn > 45.f && turn < 135.f) std::swap(h.x, h.z);
  Impl::Piece pieces[Impl::kMaxPieces];
  int n = 0;
  if (!w.SplitBox(c, h, aligned ? 0.f : yawDegrees * Mathf::Deg2Rad, aligned, pieces, n, 0)) {
    Log::Error(Str("NavWorld: box obstacle ", halfExtents, " needs more than ", Impl::kMaxPieces,
                   " carving pieces; make it static geometry or use larger tiles"));
    return {};
  }
  return w.Submit("box", pieces, n);
}

NavObstacleId NavWorld::AddCylinderObstacle(Vector3 bottomCentre, float radius, float height) {
  Impl& w = *impl_;
  if (!w.cache) {
    Log::Error("NavWorld: cylinder obstacle added without a navigation mesh");
    return {};
  }
  if (!Finite(bottomCentre) || !std::isfinite(radius) || !std::isfinite(height) || radius <= 0.f || height <= 0.f) {
    Log::Error(Str("NavWorld: cylinder obstacle needs a finite position and positive radius and height, got ",
                   bottomCentre, " r ", radius, " h ", height));
    return {};
  }
  const float lower = w.settings.cellHeight * 0.5f;
  const Vector3 p(bottomCentre.x, bottomCentre.y - lower, bottomCentre.z);
  // The height grows by as much as the bottom drops, so the top stays where the caller put it.
  const float rad = radius + w.settings.agentRadius, h = height + lower;
  const float bmin[3] = {p.x - rad, p.y, p.z - rad};
  const float bmax[3] = {p.x + rad, p.y + h, p.z + rad};
  // Unlike boxes, cylinders are not split; one that touches too many tiles is refused here,
  // because the cache would leave some of them uncarved.
  if (w.TouchedTiles(bmin, bmax) > DT_MAX_TOUCHED_TILES) {
    Log::Error(Str("NavWorld: cylinder obstacle of radius ", radius, " covers more than ", DT_MAX_TOUCHED_TILES,
                   " tiles; use larger tiles"));
    return {};
  }
  const Impl::Piece piece{Impl::Piece::Cylinder, p, {rad, h, 0.f}, 0.f};
  return w.Submit("cylinder", &piece, 1);
}

bool NavWorld::RemoveObstacle(NavObstacleId id) {
  Impl& w = *impl_;
  if (!w.cache || id.index < 0 || id.index >= static_cast<int>(w.obstacles.size())) return false;
  Impl::ObstacleSlot& s = w.obstacles[static_cast<size_t>(id.index)];
  if (!s.serial || s.serial != id.serial) return false;
  // Only queues the removal: the hole stays in the mesh until Update has rebuilt the tiles. The
  // slot is free at once, and its old id stops working.
  for (int k = 0; k < s.count; ++k) w.WithRoom([&] { return w.cache->removeObstacle(s.refs[k]); });
  s = Impl::ObstacleSlot{};
  w.carvingUpToDate = false;
  return true;
}

// Returns an empty id when there is no mesh, the parameters are bad, the position is too far from
// the mesh or all slots are taken. The agent starts at the snapped point, which may differ from
// the position given.
NavAgentId NavWorld::AddAgent(Vector3 position, const NavAgentParams& params) {
  Impl& w = *impl_;
  if (!w.crowd) {
    Log::Error("NavWorld: agent added without a navigation mesh");
    return {};
  }
  if (std::string why = CheckAgentParams(params); !why.empty()) {
    Log::Error(Str("NavWorld: agent rejected: ", why));
    return {};
  }
  dtPolyRef ref;
  Vector3 snapped;
  if (!w.Snap(position, w.settings.snapHalfExtents, ref, snapped)) {
    Log::Warning(Str("NavWorld: agent at ", position, " is not on the navigation mesh"));
    return {};
  }
  AgentRecord rec;
  rec.params = params;
  const dtCrowdAgentParams cp = w.CrowdParams(rec);
  const int index = w.crowd->addAgent(F(snapped), &cp);
  if (index < 0) {
    Log::Error(Str("NavWorld: agent rejected: all ", w.settings.maxAgents, " agent slots are in use"));
    return {};
  }
  rec.serial = w.nextSerial++;
  if (w.nextSerial == 0) w.nextSerial = 1;
  // Overwrites whatever the slot held before. The fresh serial keeps ids of an earlier agent in
  // this slot from matching.
  w.agents[static_cast<size_t>(index)] = rec;
  ++w.agentCount;
  return {index, rec.serial};
}

bool NavWorld::RemoveAgent(NavAgentId id) {
  Impl& w = *impl_;
  AgentRecord* r = w.Find(id);
  if (!r) return false;
  // The crowd frees the same index for reuse, so the record must be cleared together with it.
  w.crowd->removeAgent(id.index);
  *r = AgentRecord{};
  --w.agentCount;
  return true;
}

bool NavWorld::IsValid(NavAgentId id) const { return impl_->Find(id) != nullptr; }
int NavWorld::agentCount() const { return impl_->agentCount; }

bool NavWorld::SetParams(NavAgentId id, const NavAgentParams& params) {
  AgentRecord* r = impl_->Find(id);
  if (!r) return false;
  if (std::string why = CheckAgentParams(params); !why.empty()) {
    Log::Error(Str("NavWorld: agent parameters rejected: ", why));
    return false;
  }
  r->params = params;
  // Without a stopping distance there is nothing to hold for, and clearing it before Apply gives
  // the agent its speed back right away.
  if (params.stoppingDistance <= 0.f) r->holding = false;
  impl_->Apply(id.index);
  return true;
}

NavAgentParams NavWorld::GetParams(NavAgentId id) const {
  const AgentRecord* r = impl_->Find(id);
  return r ? r->params : NavAgentParams{};
}

// Picks the cheapest way to a new goal: drag the end of the current path, leave it for a search
// that is under way, or plan again. A target too far from the mesh returns false and keeps the old
// destination.
bool NavWorld::SetDestination(NavAgentId id, Vector3 target) {
  Impl& w = *impl_;
  AgentRecord* r = w.Find(id);
  if (!r) return false;
  dtPolyRef ref;
  Vector3 snapped;
  if (!w.Snap(target, w.settings.snapHalfExtents, ref, snapped)) return false;
  r->hasDestination = true;
  r->destination = snapped;
  r->destRef = ref;
  dtCrowdAgent& ag = *w.Agent(id);
  if (ag.targetState == DT_CROWDAGENT_TARGET_VALID && w.Retarget(ag, *r)) return true;
  // A search already under way keeps going and the new end is attached when it lands, unless the
  // destination jumped too far for that to be worth it.
  const bool inFlight = ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
                        ag.targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
  // The same budget as in Retarget, measured from the goal being searched for. An agent 40 units
  // away may wait with a goal up to 10 units off. Update attaches it once the search is done.
  if (inFlight && r->drift + dtVdist(ag.targetPos, F(snapped)) <=
                      std::fmax(1.f, 0.25f * dtVdist(ag.npos, F(snapped)))) {
    r->dirty = true;
    return true;
  }
  w.Request(id.index, *r);
  return true;
}

bool NavWorld::ResetPath(NavAgentId id) {
  Impl& w = *impl_;
  AgentRecord* r = w.Find(id);
  if (!r) return false;
  w.crowd->resetMoveTarget(id.index);
  dtCrowdAgent& ag = *w.Agent(id);
  // Shrinks the corridor to the polygon underfoot. Together with the emptied corners this leaves
  // nothing to steer towards or to measure a stopping distance on.
  ag.corridor.reset(ag.corridor.getFirstPoly(), ag.npos);
  ag.ncorners = 0;
  r->hasDestination = false;
  r->dirty = false;
  r->drift = 0.f;
  r->lastStatus = NavPathStatus::Invalid;
  // A held agent has a maximum speed of 0 in the crowd; it is lifted here so the next destination
  // can start at full speed.
  if (r->holding) {
    r->holding = false;
    w.Apply(id.index);
  }
  return true;
}

bool NavWorld::HasDestination(NavAgentId id) const {
  const AgentRecord* r = impl_->Find(id);
  return r && r->hasDestination;
}

Vector3 NavWorld::GetDestination(NavAgentId id) const {
  const AgentRecord* r = impl_->Find(id);
  return r && r->hasDestination ? r->destination : Vector3{};
}

// Moves an agent without walking there and forgets its destination. Parameters and the stopped
// flag survive. When no mesh is near the position, it returns false and the agent stays where it
// was.
bool NavWorld::Warp(NavAgentId id, Vector3 position) {
  Impl& w = *impl_;
  AgentRecord* r = w.Find(id);
  if (!r) return false;
  dtPolyRef ref;
  Vector3 snapped;
  if (!w.Snap(position, w.settings.snapHalfExtents, ref, snapped)) return false;
  w.crowd->resetMoveTarget(id.index);
  // What addAgent does to a fresh agent, minus the slot search, so the id stays the same.
  dtCrowdAgent& ag = *w.Agent(id);
  // The corridor, nearby walls, neighbours and velocities all describe the old place; keeping any
  // of them would steer the agent by surroundings it has left.
  ag.corridor.reset(ref, F(snapped));
  ag.boundary.reset();
  ag.partial = false;
  ag.topologyOptTime = 0.f;
  ag.targetReplanTime = 0.f;
  ag.nneis = 0;
  dtVset(ag.dvel, 0, 0, 0);
  dtVset(ag.nvel, 0, 0, 0);
  dtVset(ag.vel, 0, 0, 0);
  dtVset(ag.disp, 0, 0, 0);
  dtVcopy(ag.npos, F(snapped));
  ag.desiredSpeed = 0.f;
  ag.ncorners = 0;
  // Also brings back an agent the crowd had marked invalid after losing its polygon.
  ag.state = DT_CROWDAGENT_STATE_WALKING;
  r->hasDestination = false;
  r->dirty = false;
  r->drift = 0.f;
  r->lastStatus = NavPathStatus::Invalid;
  if (r->holding) {
    r->holding = false;
    w.Apply(id.index);
  }
  return true;
}

// Halts or releases an agent without touching its path, so it continues to the same destination
// afterwards.
bool NavWorld::SetStopped(NavAgentId id, bool stopped) {
  AgentRecord* r = impl_->Find(id);
  if (!r) return false;
  if (r->stopped != stopped) {
    r->stopped = stopped;
    impl_->Apply(id.index);
  }
  return true;
}

bool NavWorld::IsStopped(NavAgentId id) const {
  const AgentRecord* r = impl_->Find(id);
  return r && r->stopped;
}

// An unknown id gives the zero vector here and in the two velocity getters, so a caller who must
// tell it from a real zero should ask IsValid.
Vector3 NavWorld::GetPosition(NavAgentId id) const {
  return impl_->Find(id) ? V(impl_->crowd->getAgent(id.index)->npos) : Vector3{};
}
Vector3 NavWorld::GetVelocity(NavAgentId id) const {
  return impl_->Find(id) ? V(impl_->crowd->getAgent(id.index)->vel) : Vector3{};
}
Vector3 NavWorld::GetDesiredVelocity(NavAgentId id) const {
  return impl_->Find(id) ? V(impl_->crowd->getAgent(id.index)->dvel) : Vector3{};
}
bool NavWorld::IsOnMesh(NavAgentId id) const {
  return impl_->Find(id) && impl_->crowd->getAgent(id.index)->state != DT_CROWDAGENT_STATE_INVALID;
}

bool NavWorld::IsPathPending(NavAgentId id) const {
  const AgentRecord* r = impl_->Find(id);
  // A goal waiting for a running search counts as pending too, even in the moment after that
  // search has landed.
  return r && (r->dirty || Pending(impl_->crowd->getAgent(id.index)->targetState));
}

NavPathStatus NavWorld::GetPathStatus(NavAgentId id) const {
  const AgentRecord* r = impl_->Find(id);
  if (!r) return NavPathStatus::Invalid;
  const dtCrowdAgent& ag = *impl_->crowd->getAgent(id.index);
  // While planning, the previous result is reported, so an agent chasing a moving goal does not
  // flicker to Invalid with each new plan.
  if (r->dirty || Pending(ag.targetState)) return r->lastStatus;
  return ag.targetState == DT_CROWDAGENT_TARGET_VALID ? Impl::ValidStatus(ag) : NavPathStatus::Invalid;
}

// The first corner is the agent's own position. Returns how many were written; a short span
// receives the nearest ones. Without a target, or after a failed search, it returns 0.
int NavWorld::GetCorners(NavAgentId id, std::span<Vector3> out) const {
  const AgentRecord* r = impl_->Find(id);
  if (!r || out.empty()) return 0;
  const dtCrowdAgent& ag = *impl_->crowd->getAgent(id.index);
  if (ag.targetState == DT_CROWDAGENT_TARGET_NONE || ag.targetState == DT_CROWDAGENT_TARGET_FAILED) return 0;
  float verts[kMaxCorners * 3];
  unsigned char flags[kMaxCorners];
  const int n = std::min(impl_->Corners(ag, verts, flags), static_cast<int>(out.size()));
  for (int i = 0; i < n; ++i) out[static_cast<size_t>(i)] = V(&verts[i * 3]);
  return n;
}

float NavWorld::GetRemainingDistance(NavAgentId id) const {
  const AgentRecord* r = impl_->Find(id);
  if (!r) return Mathf::Infinity;
  const dtCrowdAgent& ag = *impl_->crowd->getAgent(id.index);
  // Infinity stands for not known, so a test such as distance below 1 cannot take a path still
  // being planned for an arrival. No target at all gives 0 instead.
  if (r->dirty || Pending(ag.targetState) || ag.targetState == DT_CROWDAGENT_TARGET_FAILED) return Mathf::Infinity;
  if (ag.targetState == DT_CROWDAGENT_TARGET_NONE) return 0.f;
  float verts[kMaxCorners * 3];
  unsigned char flags[kMaxCorners];
  const int n = impl_->Corners(ag, verts, flags);
  float d = 0.f;
  // Starts at 1 because entry 0 is the agent: legs of 3 and 4 add up to 7.
  for (int i = 1; i < n; ++i) d += dtVdist(&verts[(i - 1) * 3], &verts[i * 3]);
  // A corridor longer than the corner buffer: count the rest as a straight line.
  if (n > 1 && !(flags[n - 1] & DT_STRAIGHTPATH_END)) d += dtVdist(&verts[(n - 1) * 3], ag.corridor.getTarget());
  return d;
}

std::optional<Vector3> NavWorld::SamplePosition(Vector3 point, Vector3 halfExtents) const {
  // The point itself is checked in Snap; only the box, which the caller chooses here, needs its
  // own test.
  if (!Finite(halfExtents) || halfExtents.x <= 0.f || halfExtents.y <= 0.f || halfExtents.z <= 0.f) return {};
  dtPolyRef ref;
  Vector3 out;
  if (!impl_->Snap(point, halfExtents, ref, out)) return {};
  return out;
}

NavRaycastHit NavWorld::Raycast(Vector3 from, Vector3 to) const {
  const Impl& w = *impl_;
  NavRaycastHit hit;
  hit.position = from;
  dtPolyRef start;
  Vector3 s;
  // The start is snapped to the mesh but the end is not, since the ray may well aim beyond it. An
  // unusable start or end is reported as blocked, at distance 0 if the result's default says so.
  if (!Finite(to) || !w.Snap(from, w.settings.snapHalfExtents, start, s)) {
    hit.hit = true;  // nothing walkable to start from
    return hit;
  }
  dtPolyRef visited[kMaxStraightPath];
  dtRaycastHit rh{};
  rh.path = visited;
  rh.maxPath = kMaxStraightPath;
  if (dtStatusFailed(w.query->raycast(start, F(s), F(to), &w.filter, 0, &rh))) {
    hit.hit = true;
    hit.position = s;
    return hit;
  }
  // Detour reports FLT_MAX when the ray arrives without meeting an edge; otherwise t is the
  // fraction covered, so 0.25 on a ray of 8 stops after 2.
  hit.hit = rh.t != FLT_MAX;
  const float t = hit.hit ? rh.t : 1.f;
  hit.position = Vector3::LerpUnclamped(s, to, t);
  if (rh.pathCount > 0) {
    float h = hit.position.y;
    // The straight line between the ends can float above or cut below a sloping floor, so the
    // height comes from the last polygon crossed. If that lookup fails, the interpolated height
    // stays.
    if (dtStatusSucceed(w.query->getPolyHeight(visited[rh.pathCount - 1], F(hit.position), &h))) hit.position.y = h;
  }
  if (hit.hit) hit.normal = V(rh.hitNormal);
  hit.distance = Vector3::Distance(s, hit.position);
  return hit;
}

NavPathStatus NavWorld::CalculatePath(Vector3 from, Vector3 to, std::vector<Vector3>& corners) const {
  // The method is const, yet it writes to the shared path buffers and the query's search nodes, so
  // calls on one world must not overlap. Keeping the buffers saves two allocations per path.
  Impl& w = *impl_;
  corners.clear();
  dtPolyRef a, b;
  Vector3 pa, pb;
  if (!w.Snap(from, w.settings.snapHalfExtents, a, pa) || !w.Snap(to, w.settings.snapHalfExtents, b, pb))
    return NavPathStatus::Invalid;
  int npolys = 0;
  const dtStatus st = w.query->findPath(a, b, F(pa), F(pb), &w.filter, w.pathPolys.data(), &npolys, kMaxPathPolys);
  if (dtStatusFailed(st) || npolys == 0) return NavPathStatus::Invalid;
  // The search ends on the closest polygon it could reach when the goal is cut off. The end point
  // then moves onto that polygon, so the last corner is a place one can really walk to.
  const bool partial = w.pathPolys[static_cast<size_t>(npolys - 1)] != b;
  if (partial) {
    float nearest[3];
    if (dtStatusSucceed(w.query->closestPointOnPoly(w.pathPolys[static_cast<size_t>(npolys - 1)], F(pb), nearest,
                                                    nullptr)))
      pb = V(nearest);
  }
  int n = 0;
  if (dtStatusFailed(w.query->findStraightPath(F(pa), F(pb), w.pathPolys.data(), npolys, w.straightVerts.data(),
                                               nullptr, nullptr, &n, kMaxStraightPath)))
    return NavPathStatus::Invalid;
  corners.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) corners.push_back(V(&w.straightVerts[static_cast<size_t>(i) * 3]));
  return partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

}  // namespace ih
