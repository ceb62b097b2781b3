/*
 * Turns level triangles and boxes into compressed tile-cache layers. BuildNavLayers checks the
 * settings and input, merges the vertices into one array, sizes a tile grid and sorts the
 * triangles into its tiles. Worker threads then run BuildTile, which rasterises floors, fills
 * solids, filters and erodes the result and cuts it into layers. Workers read the shared geometry
 * and buckets and write to their own tile's slot, and the caller gathers the slots after joining
 * them. The layers end up in the caller's NavLayerSet, which frees whatever data has not been
 * handed on.
 */
#include "engine/nav/NavTileBuilder.h"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "engine/core/Log.h"

namespace ih {

namespace {

class RecastLog final : public rcContext {
 public:
  // The base constructor switches on both logging and timers; the timers go off again because
  // nothing here reads them.
  RecastLog() : rcContext(true) { enableTimer(false); }

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    // Warnings and progress messages are dropped, so a build that succeeds with remarks from
    // Recast stays quiet.
    if (category == RC_LOG_ERROR) Log::Error(Str("NavWorld: recast: ", std::string_view(msg, static_cast<size_t>(len))));
  }
};

bool Finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Recast frees its own objects only through these; unique_ptr keeps the early returns tidy.
struct HeightfieldDel {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDel {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct LayerSetDel {
  void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
};
using HeightfieldPtr = std::unique_ptr<rcHeightfield, HeightfieldDel>;

// Floors and solids index the same verts array, which holds x, y, z in turn. walkAreas has one
// entry per walkable triangle, so it must grow in step with every three walkTris indices.
struct Geometry {
  std::vector<float> verts;
  std::vector<int> walkTris;
  std::vector<unsigned char> walkAreas;
  std::vector<int> solidTris;
};

// Appends a box's eight corners and twelve triangles. The base index is taken before the first
// corner is pushed, so the face table can count from 0 for each box.
void AddBox(Geometry& g, const NavBox& b) {
  const float yaw = b.yaw * Mathf::Deg2Rad;
  const float c = std::cos(yaw), s = std::sin(yaw);
  const int base = static_cast<int>(g.verts.size() / 3);
  // The bits of i choose the signs: 1 for x, 2 for y, 4 for z. Corner 5 is +x, -y, +z, and the
  // face table relies on this numbering.
  for (int i = 0; i < 8; ++i) {
    const float lx = (i & 1) ? b.halfExtents.x : -b.halfExtents.x;
    const float ly = (i & 2) ? b.halfExtents.y : -b.halfExtents.y;
    const float lz = (i & 4) ? b.halfExtents.z : -b.halfExtents.z;
    // Positive yaw turns +z towards +x.
    g.verts.push_back(b.centre.x + c * lx + s * lz);
    g.verts.push_back(b.centre.y + ly);
    g.verts.push_back(b.centre.z - s * lx + c * lz);
  }
  // Only the occupied columns matter (solids are filled bottom to top), so winding is irrelevant.
  static const int kFaces[12][3] = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                                    {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
  for (const auto& f : kFaces)
    for (int k : f) g.solidTris.push_back(base + k);
}

// Per tile lists of triangle indices overlapping the tile plus its border.
std::vector<std::vector<int>> BucketTriangles(const std::vector<float>& verts, const std::vector<int>& tris,
                                              Vector3 orig, float tileWidth, float borderWidth, int tilesX,
                                              int tilesZ) {
  // Buckets are stored row by row, z * tilesX + x, the same numbering the workers turn back into
  // tile coordinates.
  std::vector<std::vector<int>> buckets(static_cast<size_t>(tilesX) * tilesZ);
  const int ntris = static_cast<int>(tris.size() / 3);
  for (int t = 0; t < ntris; ++t) {
    float minx = 1e30f, maxx = -1e30f, minz = 1e30f, maxz = -1e30f;
    for (int k = 0; k < 3; ++k) {
      const float* v = &verts[static_cast<size_t>(tris[t * 3 + k]) * 3];
      minx = std::min(minx, v[0]);
      maxx = std::max(maxx, v[0]);
      minz = std::min(minz, v[2]);
      maxz = std::max(maxz, v[2]);
    }
    // The border widens the range, so a triangle also lands in neighbours that only see it in
    // their margin. With origin 0, tiles 10 wide and a border of 1, a triangle from x 10.5 to 12
    // gives floor(0.95) = 0 and floor(1.3) = 1, so tiles 0 and 1 both get it. The clamps cut off
    // what lies beyond the grid; a triangle wholly outside gets an empty range and no bucket.
    const int x0 = std::max(0, static_cast<int>(std::floor((minx - orig.x - borderWidth) / tileWidth)));
    const int x1 = std::min(tilesX - 1, static_cast<int>(std::floor((maxx - orig.x + borderWidth) / tileWidth)));
    const int z0 = std::max(0, static_cast<int>(std::floor((minz - orig.z - borderWidth) / tileWidth)));
    const int z1 = std::min(tilesZ - 1, static_cast<int>(std::floor((maxz - orig.z + borderWidth) / tileWidth)));
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x) buckets[static_cast<size_t>(z) * tilesX + x].push_back(t);
  }
  return buckets;
}

// One copy serves all tiles, so distances are rounded to cells and voxels once and neighbouring
// tiles agree along their shared edges. In clipMin and clipMax, element 0 is x and element 1 is z.
struct TileConfig {
  bool clip;             // walkable only inside [clipMin, clipMax] on x and z
  float clipMin[2], clipMax[2];
  float cs, ch;
  int size;        // cells per side, border included
  int border;      // cells
  int walkHeight;  // voxels
  int walkClimb;   // voxels
  int walkRadius;  // voxels
};

// Solids are closed meshes that Recast would rasterise as hollow shells, leaving walkable floor inside
// and on top. Filling every covered column from its lowest to highest solid voxel closes them.
void FillSolids(rcContext* ctx, const Geometry& g, const std::vector<int>& tris, const TileConfig& tc,
                rcHeightfield& hf) {
  // A scratch field with the same size, bounds and cell sizes as hf, so a column here is the same
  // column there. Drawn straight into hf, the shells would mix with the floor's spans and their
  // lowest and highest voxels could no longer be told apart.
  HeightfieldPtr solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(ctx, *solid, hf.width, hf.height, hf.bmin, hf.bmax, hf.cs, hf.ch)) return;
  for (int t : tris) {
    const float* v0 = &g.verts[static_cast<size_t>(g.solidTris[t * 3 + 0]) * 3];
    const float* v1 = &g.verts[static_cast<size_t>(g.solidTris[t * 3 + 1]) * 3];
    const float* v2 = &g.verts[static_cast<size_t>(g.solidTris[t * 3 + 2]) * 3];
    rcRasterizeTriangle(ctx, v0, v1, v2, RC_WALKABLE_AREA, *solid, 0);
  }
  for (int z = 0; z < hf.height; ++z) {
    for (int x = 0; x < hf.width; ++x) {
      const rcSpan* s = solid->spans[x + z * hf.width];
      if (!s) continue;
      const unsigned lo = s->smin;
      unsigned hi = s->smax;
      // A column's spans are linked from bottom to top, so the first one gave the lowest voxel. A
      // box shell with spans 4..5 and 20..21 becomes one span 4..21. Whatever lies between two
      // solids in the same column is filled as well.
      for (; s; s = s->next) hi = std::max<unsigned>(hi, s->smax);
      // Added after the floor, a taller solid keeps its null area when merged with it.
      rcAddSpan(ctx, hf, x, z, static_cast<unsigned short>(lo), static_cast<unsigned short>(hi), RC_NULL_AREA,
                tc.walkClimb);
    }
  }
}

// Builds the layers of one tile and appends them to out. False means a Recast or Detour step
// failed; a tile where nothing walkable remains returns true and adds nothing. The order of the
// steps matters: floors, solids, clipping, filters, erosion, then layers.
bool BuildTile(rcContext* ctx, const Geometry& g, const std::vector<int>& walk, const std::vector<int>& solids,
               const TileConfig& tc, const float* bmin, const float* bmax, int tx, int ty,
               dtTileCacheCompressor& comp, std::vector<NavTileLayer>& out) {
  HeightfieldPtr hf(rcAllocHeightfield());
  if (!hf || !rcCreateHeightfield(ctx, *hf, tc.size, tc.size, bmin, bmax, tc.cs, tc.ch)) return false;
  for (int t : walk) {
    const float* v0 = &g.verts[static_cast<size_t>(g.walkTris[t * 3 + 0]) * 3];
    const float* v1 = &g.verts[static_cast<size_t>(g.walkTris[t * 3 + 1]) * 3];
    const float* v2 = &g.verts[static_cast<size_t>(g.walkTris[t * 3 + 2]) * 3];
    // Triangles too steep to walk are drawn too, with a null area, since they still take up
    // headroom. When two spans merge and their tops are at most walkClimb apart, the larger area
    // value wins, so walkable beats null.
    if (!rcRasterizeTriangle(ctx, v0, v1, v2, g.walkAreas[t], *hf, tc.walkClimb)) return false;
  }
  if (!solids.empty()) FillSolids(ctx, g, solids, tc, *hf);
  // Tiles overhang given bounds; their columns outside keep their solids but lose their floors.
  if (tc.clip) {
    for (int z = 0; z < hf->height; ++z) {
      // The centre of a cell decides whether it is inside. Clipping comes before erosion, so the
      // walkable area also stays an agent radius away from the edge of the given bounds.
      const float wz = hf->bmin[2] + (static_cast<float>(z) + 0.5f) * tc.cs;
      for (int x = 0; x < hf->width; ++x) {
        const float wx = hf->bmin[0] + (static_cast<float>(x) + 0.5f) * tc.cs;
        if (wx >= tc.clipMin[0] && wx <= tc.clipMax[0] && wz >= tc.clipMin[1] && wz <= tc.clipMax[1]) continue;
        for (rcSpan* sp = hf->spans[x + z * hf->width]; sp; sp = sp->next) sp->area = RC_NULL_AREA;
      }
    }
  }

  // The first filter makes a null span walkable when it tops a walkable one by no more than the
  // climb, as with kerbs and low solids. It has to run before the other two: they remove spans
  // beside a drop or with too little headroom, and it could bring those back.
  rcFilterLowHangingWalkableObstacles(ctx, tc.walkClimb, *hf);
  rcFilterLedgeSpans(ctx, tc.walkHeight, tc.walkClimb, *hf);
  rcFilterWalkableLowHeightSpans(ctx, tc.walkHeight, *hf);

  std::unique_ptr<rcCompactHeightfield, CompactDel> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(ctx, tc.walkHeight, tc.walkClimb, *hf, *chf)) return false;
  // The compact copy holds all that later steps read, so the full field is freed now and each
  // worker keeps less memory at its peak.
  hf.reset();
  // No walkable span left is a normal result, not a failure; the build only fails for this when no
  // tile gives any layer.
  if (chf->spanCount == 0) return true;
  // Takes the agent's radius off every edge, so an agent's centre may stand anywhere on the
  // finished mesh. Obstacles carved later skip this step and are widened by the radius in NavWorld
  // instead.
  if (!rcErodeWalkableArea(ctx, tc.walkRadius, *chf)) return false;

  std::unique_ptr<rcHeightfieldLayerSet, LayerSetDel> lset(rcAllocHeightfieldLayerSet());
  // A layer stores one height per cell, so floors above each other come out as separate layers.
  // The border is cut away here and each layer is tileSize cells wide.
  if (!lset || !rcBuildHeightfieldLayers(ctx, *chf, tc.border, tc.walkHeight, *lset)) return false;

  for (int i = 0; i < lset->nlayers; ++i) {
    const rcHeightfieldLayer& layer = lset->layers[i];
    dtTileCacheLayerHeader header{};
    header.magic = DT_TILECACHE_MAGIC;
    header.version = DT_TILECACHE_VERSION;
    header.tx = tx;
    header.ty = ty;
    header.tlayer = i;
    std::copy(layer.bmin, layer.bmin + 3, header.bmin);
    std::copy(layer.bmax, layer.bmax + 3, header.bmax);
    // Voxel tops sit up to a cell above the surface; half a cell down centres the error.
    header.bmin[1] -= 0.5f * tc.ch;
    // With cellHeight 0.2 and the lowest floor at 0, the field starts at -0.3. The floor fills
    // voxel 1, whose top is at -0.3 + 0.4 = 0.1, and taking off 0.1 puts it back at 0.
    header.bmax[1] -= 0.5f * tc.ch;
    // The header keeps these sizes in single bytes, which is why CheckNavSettings stops tileSize
    // at 255.
    header.width = static_cast<unsigned char>(layer.width);
    header.height = static_cast<unsigned char>(layer.height);
    header.minx = static_cast<unsigned char>(layer.minx);
    header.maxx = static_cast<unsigned char>(layer.maxx);
    header.miny = static_cast<unsigned char>(layer.miny);
    header.maxy = static_cast<unsigned char>(layer.maxy);
    header.hmin = static_cast<unsigned short>(layer.hmin);
    header.hmax = static_cast<unsigned short>(layer.hmax);
    NavTileLayer tl;
    tl.tx = tx;
    tl.ty = ty;
    if (dtStatusFailed(dtBuildTileCacheLayer(&comp, &header, layer.heights, layer.areas, layer.cons, &tl.data,
                                             &tl.size)))
      return false;
    // From here the data belongs to whoever holds the list. Layers added before a later one fails
    // stay in out and are still passed on to the NavLayerSet, which frees them.
    out.push_back(tl);
  }
  return true;
}

}  // namespace

// NavWorld::Build nulls each pointer once the tile cache has taken the data, and dtFree ignores
// null, so only layers that were never handed over are freed.
NavLayerSet::~NavLayerSet() {
  for (NavTileLayer& l : layers) dtFree(l.data);
}

// Reports the first problem it finds. NaN and infinity are refused explicitly for the float
// settings, because a NaN would slip through plain less-than tests.
std::string CheckNavSettings(const NavBuildSettings& s) {
  auto positive = [](float v) { return std::isfinite(v) && v > 0.f; };
  if (!positive(s.cellSize) || !positive(s.cellHeight)) return "cell size and height must be positive";
  if (!std::isfinite(s.agentRadius) || s.agentRadius < 0.f) return "agent radius must not be negative";
  if (!positive(s.agentHeight)) return "agent height must be positive";
  // Uses the same rounding as walkHeight in BuildNavLayers, because Recast needs at least 3 voxels
  // of headroom. At cellHeight 0.2, a height of 0.5 rounds up to 3 and passes, while 0.4 gives 2
  // and is refused.
  if (std::ceil(s.agentHeight / s.cellHeight) < 3.f) return "agent height must span at least 3 cell heights";
  if (!std::isfinite(s.maxClimb) || s.maxClimb < 0.f) return "max climb must not be negative";
  // 90 is left out because its cosine is about zero, which would let vertical walls count as
  // floor.
  if (!std::isfinite(s.maxSlope) || s.maxSlope < 0.f || s.maxSlope >= 90.f) return "max slope must be in [0, 90)";
  if (s.tileSize < 8 || s.tileSize > 255) return "tile size must be 8..255 cells";
  if (s.maxObstacles < 1 || s.maxObstacles > 16384) return "max obstacles must be 1..16384";
  if (s.maxAgents < 1) return "max agents must be at least 1";
  if (!positive(s.maxAgentRadius)) return "max agent radius must be positive";
  if (s.tileRebuildsPerUpdate < 1) return "tile rebuilds per update must be at least 1";
  if (!positive(s.snapHalfExtents.x) || !positive(s.snapHalfExtents.y) || !positive(s.snapHalfExtents.z))
    return "snap half extents must be positive";
  return {};
}

// Validates everything before it allocates, so the steps below can index and divide without
// checks. After a failure out may be partly filled; it needs no cleanup beyond its own destructor.
bool BuildNavLayers(const NavBuildInput& in, const NavBuildSettings& s, dtTileCacheCompressor& comp,
                    NavLayerSet& out) {
  auto fail = [](std::string_view why) {
    Log::Error(Str("NavWorld: build failed: ", why));
    return false;
  };
  if (std::string why = CheckNavSettings(s); !why.empty()) return fail(why);
  if (in.indices.empty()) return fail("no walkable triangles");
  if (in.indices.size() % 3 != 0 || in.obstacleIndices.size() % 3 != 0)
    return fail("index count is not a multiple of 3");
  for (int i : in.indices)
    if (i < 0 || static_cast<size_t>(i) >= in.vertices.size()) return fail(Str("walkable index ", i, " out of range"));
  for (int i : in.obstacleIndices)
    if (i < 0 || static_cast<size_t>(i) >= in.obstacleVertices.size())
      return fail(Str("obstacle index ", i, " out of range"));
  for (Vector3 v : in.vertices)
    if (!Finite(v)) return fail("walkable vertex is not finite");
  for (Vector3 v : in.obstacleVertices)
    if (!Finite(v)) return fail("obstacle vertex is not finite");
  for (const NavBox& b : in.obstacleBoxes)
    if (!Finite(b.centre) || !Finite(b.halfExtents) || !std::isfinite(b.yaw) || b.halfExtents.x <= 0.f ||
        b.halfExtents.y <= 0.f || b.halfExtents.z <= 0.f)
      return fail("obstacle box needs a finite centre and positive half extents");

  Geometry g;
  g.verts.reserve((in.vertices.size() + in.obstacleVertices.size() + in.obstacleBoxes.size() * 8) * 3);
  for (Vector3 v : in.vertices) g.verts.insert(g.verts.end(), {v.x, v.y, v.z});
  // Obstacle vertices follow the walkable ones in the shared array, so their indices shift by this
  // much: after 100 walkable vertices, obstacle index 2 becomes 102.
  const int obstacleBase = static_cast<int>(in.vertices.size());
  for (Vector3 v : in.obstacleVertices) g.verts.insert(g.verts.end(), {v.x, v.y, v.z});

  // Slope decides walkability from the normal's angle to the vertical, whichever way it faces unless
  // the input says only upward faces count.
  const float minNormalY = std::cos(s.maxSlope * Mathf::Deg2Rad);
  for (size_t t = 0; t < in.indices.size(); t += 3) {
    const Vector3 a = in.vertices[in.indices[t]], b = in.vertices[in.indices[t + 1]], c = in.vertices[in.indices[t + 2]];
    const Vector3 n = Vector3::Cross(b - a, c - a);
    const float len = n.magnitude();
    const float up = in.upFacingOnly ? n.y : std::fabs(n.y);
    // At maxSlope 45 the limit is about 0.707: a floor tilted 30 degrees has 0.866 and passes, one
    // tilted 60 has 0.5 and does not. The length test comes first so a triangle without area is
    // null instead of dividing by zero.
    const bool walkable = len > 1e-12f && up / len >= minNormalY;
    g.walkTris.insert(g.walkTris.end(), {in.indices[t], in.indices[t + 1], in.indices[t + 2]});
    g.walkAreas.push_back(walkable ? RC_WALKABLE_AREA : RC_NULL_AREA);
  }
  for (int i : in.obstacleIndices) g.solidTris.push_back(obstacleBase + i);
  for (const NavBox& b : in.obstacleBoxes) AddBox(g, b);

  Vector3 bmin, bmax;
  // Zero width and depth mean no bounds were given, and the extents then come from all geometry,
  // obstacles included. One positive side is enough to choose this branch, so bounds with only one
  // side set are reported as an error and not quietly ignored.
  if (in.bounds.size.x > 0.f || in.bounds.size.z > 0.f) {
    if (!Finite(in.bounds.center) || !Finite(in.bounds.size) || in.bounds.size.x <= 0.f || in.bounds.size.z <= 0.f ||
        in.bounds.size.y < 0.f)
      return fail("bounds need a finite centre and a positive width and depth");
    bmin = in.bounds.min();
    bmax = in.bounds.max();
  } else {
    bmin = Vector3(1e30f, 1e30f, 1e30f);
    bmax = -bmin;
    for (size_t i = 0; i < g.verts.size(); i += 3) {
      bmin = Vector3::Min(bmin, {g.verts[i], g.verts[i + 1], g.verts[i + 2]});
      bmax = Vector3::Max(bmax, {g.verts[i], g.verts[i + 1], g.verts[i + 2]});
    }
    if (bmax.x - bmin.x <= 0.f || bmax.z - bmin.z <= 0.f) return fail("the walkable geometry has no area");
  }
  // A floor at the bottom lands mid-cell, so its voxel top is exactly half a cell above it; the layer
  // headers take that half cell back (see BuildTile).
  bmin.y -= 1.5f * s.cellHeight;
  bmax.y += s.cellHeight;
  // Recast stores span heights in a few bits, so the voxel count from bottom to top is limited.
  // Larger cells in height make room for a taller level.
  if ((bmax.y - bmin.y) / s.cellHeight >= static_cast<float>(RC_SPAN_MAX_HEIGHT))
    return fail(Str("the level is too tall for cell height ", s.cellHeight));

  const float tileWidth = static_cast<float>(s.tileSize) * s.cellSize;
  // Counted in doubles so a huge level cannot overflow an int before the check. A level of 100 by
  // 50 with 48 cells of 0.3 per tile has tiles 14.4 wide and needs 7 by 4, 28 tiles.
  const double tilesXd = std::ceil((bmax.x - bmin.x) / tileWidth), tilesZd = std::ceil((bmax.z - bmin.z) / tileWidth);
  if (tilesXd * tilesZd > 16384.0)
    return fail(Str("the level needs ", tilesXd * tilesZd, " tiles, more than 16384; use larger tiles or cells"));
  out.bmin = bmin;
  out.bmax = bmax;
  out.tilesX = static_cast<int>(tilesXd);
  out.tilesZ = static_cast<int>(tilesZd);
  out.tileWidth = tileWidth;

  TileConfig tc{};
  tc.clip = in.bounds.size.x > 0.f || in.bounds.size.z > 0.f;
  tc.clipMin[0] = bmin.x, tc.clipMin[1] = bmin.z;
  tc.clipMax[0] = bmax.x, tc.clipMax[1] = bmax.z;
  tc.cs = s.cellSize;
  tc.ch = s.cellHeight;
  // Each rounding goes against the agent, so the mesh never promises more room than there is. With
  // cells 0.3 wide and 0.2 high, height 1.7 becomes 9 voxels, climb 0.5 becomes 2 and radius 0.5
  // becomes 2 cells.
  tc.walkHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  tc.walkClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
  tc.walkRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  // The margin must be wider than the erosion, or cells at a tile's edge would miss walls standing
  // just inside the neighbour. A radius of 2 cells gives a border of 5, and a 48-cell tile is
  // voxelised at 58.
  tc.border = tc.walkRadius + 3;
  tc.size = s.tileSize + tc.border * 2;
  const float borderWidth = static_cast<float>(tc.border) * s.cellSize;

  const auto walkBuckets = BucketTriangles(g.verts, g.walkTris, bmin, tileWidth, borderWidth, out.tilesX, out.tilesZ);
  const auto solidBuckets = BucketTriangles(g.verts, g.solidTris, bmin, tileWidth, borderWidth, out.tilesX, out.tilesZ);

  // Tiles are independent, so they voxelise in parallel; the results are gathered in tile order, which
  // keeps the build identical whatever the thread count.
  const int ntiles = out.tilesX * out.tilesZ;
  std::vector<std::vector<NavTileLayer>> perTile(static_cast<size_t>(ntiles));
  // Chars rather than bools: vector<bool> packs its entries into shared words, and threads writing
  // neighbouring tiles would then race.
  std::vector<char> failed(static_cast<size_t>(ntiles), 0);
  std::atomic<int> next{0};
  auto work = [&] {
    // Each worker has its own context, but comp is shared, so its compress must cope with several
    // threads at once. NavPassThroughCompressor does, as it keeps no state.
    RecastLog ctx;
    for (int b; (b = next.fetch_add(1)) < ntiles;) {
      const size_t bi = static_cast<size_t>(b);
      // Solids alone never give a place to stand, so a tile without walkable triangles is skipped,
      // with no layers and no failure.
      if (walkBuckets[bi].empty()) continue;
      const int tx = b % out.tilesX, ty = b / out.tilesX;
      const float tmin[3] = {bmin.x + tx * tileWidth - borderWidth, bmin.y, bmin.z + ty * tileWidth - borderWidth};
      const float tmax[3] = {bmin.x + (tx + 1) * tileWidth + borderWidth, bmax.y,
                             bmin.z + (ty + 1) * tileWidth + borderWidth};
      failed[bi] = !BuildTile(&ctx, g, walkBuckets[bi], solidBuckets[bi], tc, tmin, tmax, tx, ty, comp, perTile[bi]);
    }
  };
  // hardware_concurrency may return 0, which the lower limit turns into 1. Small grids start no
  // idle threads: 3 tiles on a 16-thread machine use 3, one of them the caller, which is why the
  // loop below starts at 1.
  const int threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, std::min(8, ntiles));
  std::vector<std::thread> pool;
  for (int i = 1; i < threads; ++i) pool.emplace_back(work);
  work();
  for (std::thread& t : pool) t.join();

  int firstFailed = -1;
  for (int b = 0; b < ntiles; ++b) {
    // Layers of failed builds are collected too, so the NavLayerSet owns every allocation before
    // any return below.
    for (const NavTileLayer& l : perTile[static_cast<size_t>(b)]) out.layers.push_back(l);
    if (failed[static_cast<size_t>(b)] && firstFailed < 0) firstFailed = b;
  }
  if (firstFailed >= 0)
    return fail(Str("voxelising tile (", firstFailed % out.tilesX, ", ", firstFailed / out.tilesX, ") failed"));
  if (out.layers.empty()) return fail("nothing is walkable");
  return true;
}

}  // namespace ih
