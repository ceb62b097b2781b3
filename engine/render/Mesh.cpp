/*
 * Holds CPU-side triangle meshes, the builders for the primitive shapes, a strict OBJ reader and a
 * cache of meshes by name. The shape builders append vertices with ready normals, then let one
 * helper settle each triangle's winding from those normals, and finish by computing bounds. The
 * OBJ path reads a whole file into memory, parses it line by line, merges equal face corners into
 * vertices and fills in missing normals after the last line. A library lookup tries the primitive
 * names first, then its cache, then the disk. Ids come from one process-wide counter, while a
 * per-mesh version tells when contents changed.
 */
#include "engine/render/Mesh.h"

#include <array>
#include <atomic>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/math/Mathf.h"

namespace ih {

namespace {
// Relaxed order is enough for this counter, since ids have to be unique but order no other memory.
// Counting starts at 1, so no mesh has id 0.
std::atomic<uint64_t> g_nextMeshId{1};
}

// ---- Mesh --------------------------------------------------------------------------------------------

Mesh::Mesh() : id_(g_nextMeshId.fetch_add(1, std::memory_order_relaxed)) {}

// The copy is a new object, so it draws a new id and starts again at version 0. The coarser mesh
// is shared with the source, not duplicated.
Mesh::Mesh(const Mesh& o)
    : name(o.name),
      vertices(o.vertices),
      normals(o.normals),
      uv(o.uv),
      triangles(o.triangles),
      bounds(o.bounds),
      coarser(o.coarser),
      coarserBelowPixels(o.coarserBelowPixels),
      id_(g_nextMeshId.fetch_add(1, std::memory_order_relaxed)) {}

// Assignment keeps this object's id, because the object is the same one; the version bump is what
// tells a cache that its contents were replaced.
Mesh& Mesh::operator=(const Mesh& o) {
  // Self-assignment changes nothing, so it leaves the version alone too.
  if (this != &o) {
    name = o.name;
    vertices = o.vertices;
    normals = o.normals;
    uv = o.uv;
    triangles = o.triangles;
    bounds = o.bounds;
    coarser = o.coarser;
    coarserBelowPixels = o.coarserBelowPixels;
    MarkModified();
  }
  return *this;
}

Mesh::Mesh(Mesh&& o) noexcept
    : name(std::move(o.name)),
      vertices(std::move(o.vertices)),
      normals(std::move(o.normals)),
      uv(std::move(o.uv)),
      triangles(std::move(o.triangles)),
      bounds(o.bounds),
      coarser(std::move(o.coarser)),
      coarserBelowPixels(o.coarserBelowPixels),
      id_(g_nextMeshId.fetch_add(1, std::memory_order_relaxed)) {
  // The source keeps its id but has just lost its arrays, so its version must move on or a cache
  // would still take the old upload for current.
  o.MarkModified();
}

Mesh& Mesh::operator=(Mesh&& o) noexcept {
  if (this != &o) {
    name = std::move(o.name);
    vertices = std::move(o.vertices);
    normals = std::move(o.normals);
    uv = std::move(o.uv);
    triangles = std::move(o.triangles);
    bounds = o.bounds;
    coarser = std::move(o.coarser);
    coarserBelowPixels = o.coarserBelowPixels;
    MarkModified();
    // Both sides changed: this mesh got new arrays and the source gave its own away.
    o.MarkModified();
  }
  return *this;
}

// Leaves the version as it was, as does RecalculateNormals; a caller that needs the change noticed
// calls MarkModified.
void Mesh::RecalculateBounds() {
  if (vertices.empty()) {
    bounds = Bounds();
    return;
  }
  // Starting from a real vertex keeps the origin out of the box when the mesh lies away from it.
  Vector3 mn = vertices[0], mx = vertices[0];
  for (const Vector3& v : vertices) {
    mn = Vector3::Min(mn, v);
    mx = Vector3::Max(mx, v);
  }
  bounds.SetMinMax(mn, mx);
}

void Mesh::RecalculateNormals() {
  // Normals are summed up per vertex below, so old values have to be zeroed first, and the array
  // takes the vertex count whatever it was before.
  normals.assign(vertices.size(), Vector3::zero());
  const size_t n = vertices.size();
  // Writing the test as t + 2 keeps it right for an empty array, where size() - 2 would wrap
  // around, and ignores one or two leftover indices.
  for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
    uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
    // This may run on a mesh that was not validated, so a triangle with a bad index is skipped
    // instead of reading past the end.
    if (a >= n || b >= n || c >= n) continue;
    // Unnormalised cross product: weighted by twice the triangle's area.
    Vector3 face = Vector3::Cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
    normals[a] += face;
    normals[b] += face;
    normals[c] += face;
  }
  for (Vector3& nrm : normals) {
    float len = nrm.magnitude();
    // A vertex that no triangle uses, or whose faces cancel out, has no direction to normalise. It
    // gets up, so that dividing by zero cannot put NaN into the array.
    nrm = len > 1e-12f ? nrm / len : Vector3::up();
  }
}

// Returns the first problem found. A mesh with no vertices and no triangles passes, and the values
// of normals and uvs are not looked at, just their counts.
std::string Mesh::Validate() const {
  if (triangles.size() % 3 != 0)
    return "triangle index count " + std::to_string(triangles.size()) + " is not a multiple of 3";
  if (!normals.empty() && normals.size() != vertices.size())
    return std::to_string(normals.size()) + " normals for " + std::to_string(vertices.size()) + " vertices";
  if (!uv.empty() && uv.size() != vertices.size())
    return std::to_string(uv.size()) + " uvs for " + std::to_string(vertices.size()) + " vertices";
  for (size_t i = 0; i < triangles.size(); ++i)
    if (triangles[i] >= vertices.size())
      return "triangle index " + std::to_string(triangles[i]) + " at " + std::to_string(i) + " is out of range (" +
             std::to_string(vertices.size()) + " vertices)";
  // One NaN or infinite coordinate is enough to spoil positions and bounds, so every vertex is
  // tested.
  for (size_t i = 0; i < vertices.size(); ++i) {
    const Vector3& v = vertices[i];
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
      return "vertex " + std::to_string(i) + " is not finite";
  }
  return {};
}

// ---- Primitives ----------------------------------------------------------------------------------------

namespace {

// Appends a triangle wound so that it faces where its vertex normals point; degenerate ones are dropped
// (the collapsed rows at the poles of revolved shapes).
void AddFacing(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
  // The three vertices must already have their normals, as these decide the winding. Callers can
  // therefore pass the corners in either order.
  Vector3 geo = Vector3::Cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
  // The limit is on the squared length, so it drops cross products shorter than 1e-7. A test for
  // exactly zero would miss pole rings, whose radius comes from a float cosine of 90° and is tiny
  // but not zero.
  if (geo.sqrMagnitude() < 1e-14f) return;
  Vector3 want = m.normals[a] + m.normals[b] + m.normals[c];
  // Swapping two corners reverses the cross product. The sum of three normals is used because on a
  // curved shape each one leans differently.
  if (Vector3::Dot(geo, want) < 0.f) std::swap(b, c);
  m.triangles.insert(m.triangles.end(), {a, b, c});
}

// Pushes to the three arrays together, which keeps them the same length, and returns the index of
// the new vertex for building triangles.
uint32_t AddVertex(Mesh& m, Vector3 p, Vector3 n, Vector2 t) {
  m.vertices.push_back(p);
  m.normals.push_back(n);
  m.uv.push_back(t);
  return static_cast<uint32_t>(m.vertices.size() - 1);
}

// A flat grid facing `normal`; `right` and `up` are the directions in which u and v grow as seen from the
// front.
void AddGrid(Mesh& m, Vector3 center, Vector3 right, Vector3 up, Vector3 normal, int cols, int rows) {
  // Indices are offset by what the mesh already holds, so several grids can be appended to one
  // mesh, as Cube does.
  uint32_t base = static_cast<uint32_t>(m.vertices.size());
  for (int j = 0; j <= rows; ++j)
    for (int i = 0; i <= cols; ++i) {
      // Both loops include their upper end: n cells need n + 1 vertices, and u and v reach exactly
      // 1 at the far edge. cols and rows must be at least 1 for the divisions.
      float u = static_cast<float>(i) / cols, v = static_cast<float>(j) / rows;
      // The offsets run from -0.5 to 0.5, so the lengths of `right` and `up` are the full width
      // and height of the grid.
      AddVertex(m, center + right * (u - 0.5f) + up * (v - 0.5f), normal, {u, v});
    }
  const uint32_t stride = static_cast<uint32_t>(cols + 1);
  for (int j = 0; j < rows; ++j)
    for (int i = 0; i < cols; ++i) {
      // With 10 columns the stride is 11, so cell i = 2, j = 1 of a fresh mesh has corners 13 and
      // 14 and, one row up, 24 and 25. Both triangles share the diagonal from i00 to i11.
      uint32_t i00 = base + j * stride + i, i10 = i00 + 1, i01 = i00 + stride, i11 = i01 + 1;
      AddFacing(m, i00, i11, i10);
      AddFacing(m, i00, i01, i11);
    }
}

// Profile point of a surface of revolution around y.
struct Ring {
  float radius, y;
  float normalRadial, normalY;
  float v;
};

// Turns the profile into one row of vertices per ring and joins neighbouring rows with two
// triangles per segment. Rings are expected in order along the profile; the ends are left open.
void Revolve(Mesh& m, const std::vector<Ring>& profile, int segments) {
  uint32_t base = static_cast<uint32_t>(m.vertices.size());
  for (const Ring& r : profile)
    for (int i = 0; i <= segments; ++i) {
      // The last vertex of a ring repeats the first one's position but has u = 1 instead of 0.
      // Sharing one vertex would squeeze the whole texture backwards into the last segment.
      float u = static_cast<float>(i) / segments;
      // u grows clockwise seen from above, which is to the right for a viewer outside.
      float a = -u * 2.f * Mathf::PI;
      // Sine goes to x and cosine to z, so u = 0 lies on +z and u = 0.25 gives an angle of -90°,
      // which lies on -x.
      float s = std::sin(a), c = std::cos(a);
      // The profile's normal need not have unit length; Cone passes (1, 0.5).
      Vector3 n = Vector3(r.normalRadial * s, r.normalY, r.normalRadial * c).normalized();
      AddVertex(m, {r.radius * s, r.y, r.radius * c}, n, {u, r.v});
    }
  const uint32_t stride = static_cast<uint32_t>(segments + 1);
  for (size_t j = 0; j + 1 < profile.size(); ++j)
    for (int i = 0; i < segments; ++i) {
      uint32_t i00 = base + static_cast<uint32_t>(j) * stride + i, i10 = i00 + 1, i01 = i00 + stride, i11 = i01 + 1;
      // Next to a pole one of these two triangles has collapsed and AddFacing drops it. A 24 by 16
      // sphere thus has 768 - 48 = 720 triangles.
      AddFacing(m, i00, i11, i10);
      AddFacing(m, i00, i01, i11);
    }
}

// The cap has vertices of its own instead of reusing the side's rim, because the normals there
// differ and sharing them would round off the edge.
void Disc(Mesh& m, float y, float radius, bool facingUp, int segments) {
  Vector3 n = facingUp ? Vector3::up() : Vector3::down();
  uint32_t center = AddVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
  uint32_t first = static_cast<uint32_t>(m.vertices.size());
  for (int i = 0; i <= segments; ++i) {
    float a = static_cast<float>(i) / segments * 2.f * Mathf::PI;
    float s = std::sin(a), c = std::cos(a);
    AddVertex(m, {radius * s, y, radius * c}, n, {0.5f + 0.5f * s, 0.5f + 0.5f * c});
  }
  // The same fan order serves both caps; AddFacing flips the triangles of the one whose normal
  // points the other way.
  for (int i = 0; i < segments; ++i) AddFacing(m, center, first + i, first + i + 1);
}

// Must come after the last vertex has been added, since the bounds are taken from what is there
// now.
void Finish(Mesh& m, const char* name) {
  m.name = name;
  m.RecalculateBounds();
}

}  // namespace

namespace Primitives {

Mesh Cube() {
  Mesh m;
  struct Face {
    Vector3 normal, up;
  };
  // The top and bottom need another up vector than +y, which is parallel to their normals and
  // would make the cross product below zero. The six separate faces give 24 vertices, so each side
  // keeps flat normals.
  const Face faces[] = {{{0, 0, 1}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},
                        {{-1, 0, 0}, {0, 1, 0}}, {{0, 1, 0}, {0, 0, 1}},  {{0, -1, 0}, {0, 0, -1}}};
  for (const Face& f : faces) {
    // Left-handed: the viewer's right is normal × up in the usual cross product formula.
    AddGrid(m, f.normal * 0.5f, Vector3::Cross(f.normal, f.up), f.up, f.normal, 1, 1);
  }
  Finish(m, "Cube");
  return m;
}

Mesh Sphere(int lon, int lat) {
  // Fewer than three segments enclose no volume, and zero would divide by zero when computing u.
  lon = std::max(lon, 3);
  lat = std::max(lat, 2);
  std::vector<Ring> profile;
  for (int j = 0; j <= lat; ++j) {
    float v = static_cast<float>(j) / lat;
    float theta = (v - 0.5f) * Mathf::PI;  // -90° at the bottom pole
    float c = std::cos(theta), s = std::sin(theta);
    // On a sphere around the origin the normal is the position's direction, so cosine and sine
    // serve for both. For v = 0.25, theta is -45°, which gives radius 0.354 and y = -0.354.
    profile.push_back({0.5f * c, 0.5f * s, c, s, v});
  }
  Mesh m;
  Revolve(m, profile, lon);
  Finish(m, "Sphere");
  return m;
}

Mesh Capsule(int lon, int capRings) {
  lon = std::max(lon, 3);
  capRings = std::max(capRings, 1);
  // v runs over the whole length (4 world units of profile: two quarter circles of 0.5π·0.5 ≈ 0.785 and a
  // 1-unit side) so the texture does not stretch on the caps.
  const float capArc = 0.25f * Mathf::PI;
  // The total is about 2.571, so the lower cap takes v from 0 to 0.305, the side up to 0.695 and
  // the upper cap the rest.
  const float total = 2.f * capArc + 1.f;
  std::vector<Ring> profile;
  for (int j = 0; j <= capRings; ++j) {
    float t = static_cast<float>(j) / capRings;
    float theta = (t - 1.f) * 0.5f * Mathf::PI;  // -90° .. 0°
    float c = std::cos(theta), s = std::sin(theta);
    profile.push_back({0.5f * c, -0.5f + 0.5f * s, c, s, t * capArc / total});
  }
  // This starts with a second ring of full radius at y = 0.5, while the first loop ended with one
  // at y = -0.5. Revolve joins the two, and that strip is the straight side.
  for (int j = 0; j <= capRings; ++j) {
    float t = static_cast<float>(j) / capRings;
    float theta = t * 0.5f * Mathf::PI;
    float c = std::cos(theta), s = std::sin(theta);
    profile.push_back({0.5f * c, 0.5f + 0.5f * s, c, s, (capArc + 1.f + t * capArc) / total});
  }
  Mesh m;
  Revolve(m, profile, lon);
  Finish(m, "Capsule");
  return m;
}

Mesh Cylinder(int segments) {
  segments = std::max(segments, 3);
  Mesh m;
  // Both rings have horizontal normals, so the side is shaded round while the discs added next
  // stay flat.
  Revolve(m, {{0.5f, -1.f, 1.f, 0.f, 0.f}, {0.5f, 1.f, 1.f, 0.f, 1.f}}, segments);
  Disc(m, 1.f, 0.5f, true, segments);
  Disc(m, -1.f, 0.5f, false, segments);
  Finish(m, "Cylinder");
  return m;
}

Mesh Plane(int subdivisions) {
  subdivisions = std::max(subdivisions, 1);
  Mesh m;
  // The vectors are 10 long because AddGrid takes the size from their length. The default 10
  // subdivisions give 121 vertices and 200 triangles.
  AddGrid(m, Vector3::zero(), {10, 0, 0}, {0, 0, 10}, Vector3::up(), subdivisions, subdivisions);
  Finish(m, "Plane");
  return m;
}

Mesh Quad() {
  Mesh m;
  // The quad faces -z, so its viewer looks along +z and has +x on the right.
  AddGrid(m, Vector3::zero(), Vector3::right(), Vector3::up(), Vector3::back(), 1, 1);
  Finish(m, "Quad");
  return m;
}

Mesh Cone(int segments) {
  segments = std::max(segments, 3);
  // Side normals lean up by the slope: radius 0.5 over height 1.
  const float nr = 1.f, ny = 0.5f;
  Mesh m;
  // The apex is a ring of radius 0, not one vertex, so each segment has its own leaning normal
  // there. The normal (1, 0.5) is at right angles to the side, which runs along (-0.5, 1).
  Revolve(m, {{0.5f, -0.5f, nr, ny, 0.f}, {0.f, 0.5f, nr, ny, 1.f}}, segments);
  Disc(m, -0.5f, 0.5f, false, segments);
  Finish(m, "Cone");
  return m;
}

namespace {
// The order must match PrimitiveType, because Name and FromName convert between index and
// enumerator by a plain cast. The array in Get depends on the same order.
constexpr std::array<const char*, 7> kNames = {"Cube", "Sphere", "Capsule", "Cylinder", "Plane", "Quad", "Cone"};
}

// The index is not checked, so `type` must be one of the declared enumerators.
const char* Name(PrimitiveType type) { return kNames[static_cast<size_t>(type)]; }

// The match is exact and case-sensitive, and `out` is left untouched when nothing matches.
bool FromName(std::string_view name, PrimitiveType& out) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (name == kNames[i]) {
      out = static_cast<PrimitiveType>(i);
      return true;
    }
  return false;
}

namespace {
// Full detail, then stand-ins at half and a third of the segments for when the shape is small on screen;
// below ~24 px of radius the faceting of the half-detail one is not visible.
std::shared_ptr<const Mesh> WithStandIns(Mesh full, Mesh half, Mesh third) {
  // The chain is built from the coarse end, since a mesh becomes const once it is inside its
  // shared pointer and its link has to be set before that.
  auto coarsest = std::make_shared<const Mesh>(std::move(third));
  half.coarser = coarsest;
  half.coarserBelowPixels = 10.f;
  full.coarser = std::make_shared<const Mesh>(std::move(half));
  // The thresholds must fall along the chain: 15 px is below 24 but not below 10, so it suits the
  // half-detail mesh, and 8 px suits the last one. That one keeps a null link and threshold 0,
  // which ends the chain.
  full.coarserBelowPixels = 24.f;
  return std::make_shared<const Mesh>(std::move(full));
}
}  // namespace

const std::shared_ptr<const Mesh>& Get(PrimitiveType type) {
  // The first call, for whatever type, builds the whole table; C++ makes threads that arrive
  // meanwhile wait for it. The returned reference points into this static array, so entries must
  // stay in enum order.
  static const std::array<std::shared_ptr<const Mesh>, 7> meshes = {
      std::make_shared<const Mesh>(Cube()),
      WithStandIns(Sphere(), Sphere(12, 8), Sphere(8, 6)),
      WithStandIns(Capsule(), Capsule(12, 4), Capsule(8, 2)),
      WithStandIns(Cylinder(), Cylinder(12), Cylinder(8)),
      std::make_shared<const Mesh>(Plane()),
      std::make_shared<const Mesh>(Quad()),
      WithStandIns(Cone(), Cone(12), Cone(8))};
  return meshes[static_cast<size_t>(type)];
}

}  // namespace Primitives

// ---- OBJ -----------------------------------------------------------------------------------------------

namespace {

// Serves one parse: Run feeds lines to ParseLine, which stores raw elements or hands faces to
// ParseFace, and that resolves corners through ParseCorner. A step that fails sets `error` and
// returns false, which unwinds to Run.
struct ObjParser {
  std::string_view file;
  int line = 0;
  std::string error;

  // Elements stay as written in the file, unmirrored, because faces refer to them by their order
  // there.
  std::vector<Vector3> positions;
  std::vector<Vector3> fileNormals;
  std::vector<Vector2> texcoords;

  // Identifies a mesh vertex: two face corners are merged when all three indices agree.
  struct Corner {
    int v, t, n;  // zero-based; -1 when absent
    bool operator==(const Corner&) const = default;
  };
  struct CornerHash {
    size_t operator()(const Corner& c) const {
      // Going through uint32_t keeps an absent index of -1 from being sign-extended over the upper
      // half of the hash.
      uint64_t h = static_cast<uint32_t>(c.v);
      h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(c.t);
      h = h * 0x9E3779B97F4A7C15ull ^ static_cast<uint32_t>(c.n);
      return static_cast<size_t>(h ^ (h >> 29));
    }
  };
  // Maps a corner already seen to its index in mesh->vertices.
  std::unordered_map<Corner, uint32_t, CornerHash> corners;
  // Runs parallel to mesh->vertices and tells which normals came from the file.
  std::vector<bool> hasNormal;
  // Scratch space for the current face, kept as a member so its memory is reused from line to
  // line.
  std::vector<uint32_t> face;
  std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();

  // Returns false so that callers can report and leave with a single return statement.
  bool Fail(std::string message) {
    std::ostringstream os;
    os << file << ':' << line << ": " << message;
    error = os.str();
    return false;
  }

  static void SkipSpace(std::string_view& s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  }
  // Cuts the token off the front of `s`, so repeated calls walk along the line. An empty result
  // means the line is used up.
  static std::string_view NextToken(std::string_view& s) {
    SkipSpace(s);
    size_t end = 0;
    while (end < s.size() && s[end] != ' ' && s[end] != '\t') ++end;
    std::string_view tok = s.substr(0, end);
    s.remove_prefix(end);
    return tok;
  }

  // `out` needs room for `allowed` values. Those the line does not give keep what the caller put
  // there.
  bool ParseFloats(std::string_view rest, float* out, int required, int allowed, const char* what) {
    int count = 0;
    for (;;) {
      std::string_view tok = NextToken(rest);
      if (tok.empty()) break;
      // Checked before the value is stored, so a long line cannot write past the end of `out`.
      if (count == allowed) return Fail(std::string("too many values for ") + what);
      float value = 0;
      auto [ptr, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), value);
      // from_chars stops at the first character it cannot use, so "1.5x" succeeds unless the end
      // is compared as well. It also accepts "nan" and "inf", hence the finite test.
      if (ec != std::errc() || ptr != tok.data() + tok.size() || !std::isfinite(value))
        return Fail("bad number '" + std::string(tok) + "' in " + what);
      out[count++] = value;
    }
    if (count < required)
      return Fail(std::string(what) + " needs " + std::to_string(required) + " values, got " + std::to_string(count));
    return true;
  }

  // One part of a face corner: 1-based or negative (relative) index into `size` elements read so far.
  bool ResolveIndex(std::string_view tok, size_t size, const char* what, int& out) {
    long long idx = 0;
    auto [ptr, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), idx);
    if (ec != std::errc() || ptr != tok.data() + tok.size())
      return Fail("bad " + std::string(what) + " index '" + std::string(tok) + "'");
    // With 4 elements read, 1 becomes 0, -1 becomes 3 and -4 becomes 0. Work stays in long long
    // until the range check has passed, so narrowing to int loses nothing.
    long long resolved = idx > 0 ? idx - 1 : static_cast<long long>(size) + idx;
    if (idx == 0 || resolved < 0 || resolved >= static_cast<long long>(size))
      return Fail(std::string(what) + " index " + std::to_string(idx) + " out of range (" + std::to_string(size) +
                  " defined)");
    out = static_cast<int>(resolved);
    return true;
  }

  bool ParseCorner(std::string_view tok, uint32_t& out) {
    Corner c{-1, -1, -1};
    std::string_view parts[3];
    int count = 0;
    size_t start = 0;
    // Runs one step past the last character so that the end of the token closes the last part like
    // a slash would. "7//3" splits into "7", an empty part and "3".
    for (size_t i = 0; i <= tok.size(); ++i) {
      if (i == tok.size() || tok[i] == '/') {
        if (count == 3) return Fail("bad face corner '" + std::string(tok) + "'");
        parts[count++] = tok.substr(start, i - start);
        start = i + 1;
      }
    }
    if (parts[0].empty()) return Fail("face corner '" + std::string(tok) + "' has no vertex index");
    if (!ResolveIndex(parts[0], positions.size(), "vertex", c.v)) return false;
    // An empty part is allowed and leaves the index at -1, which is how v//n comes through.
    if (count > 1 && !parts[1].empty() && !ResolveIndex(parts[1], texcoords.size(), "texture coordinate", c.t))
      return false;
    if (count > 2 && !parts[2].empty() && !ResolveIndex(parts[2], fileNormals.size(), "normal", c.n)) return false;

    // The candidate index is the position the vertex would get if pushed now, so it has to be
    // taken before the pushes below. For a known corner the stored index comes back instead.
    auto [it, inserted] = corners.try_emplace(c, static_cast<uint32_t>(mesh->vertices.size()));
    if (inserted) {
      Vector3 p = positions[c.v];
      mesh->vertices.push_back({-p.x, p.y, p.z});
      mesh->uv.push_back(c.t >= 0 ? texcoords[c.t] : Vector2::zero());
      Vector3 n = c.n >= 0 ? fileNormals[c.n] : Vector3::zero();
      n = Vector3(-n.x, n.y, n.z).normalized();
      mesh->normals.push_back(n);
      // Tested after normalising, so a normal written as 0 0 0 counts as missing, just like an
      // absent one, and is computed later.
      hasNormal.push_back(n != Vector3::zero());
    }
    out = it->second;
    return true;
  }

  // A face of n corners becomes n - 2 triangles around its first corner: corners 0 1 2 3 give (0,
  // 2, 1) and (0, 3, 2). This covers the polygon correctly when it is convex.
  bool ParseFace(std::string_view rest) {
    face.clear();
    for (;;) {
      std::string_view tok = NextToken(rest);
      if (tok.empty()) break;
      uint32_t idx = 0;
      if (!ParseCorner(tok, idx)) return false;
      face.push_back(idx);
    }
    if (face.size() < 3) return Fail("face needs at least 3 vertices, got " + std::to_string(face.size()));
    // Fan, with the winding reversed by the x mirror.
    for (size_t i = 1; i + 1 < face.size(); ++i)
      mesh->triangles.insert(mesh->triangles.end(), {face[0], face[i + 1], face[i]});
    return true;
  }

  bool ParseLine(std::string_view text) {
    // Lines are split at '\n' alone, so files with CRLF endings still carry the '\r' here, where
    // it would stick to the last number.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    std::string_view rest = text;
    std::string_view key = NextToken(rest);
    if (key.empty() || key.front() == '#') return true;
    if (size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
    if (key == "v") {
      // A fourth value is accepted and checked as a number, but not used.
      float f[4];
      if (!ParseFloats(rest, f, 3, 4, "vertex")) return false;
      positions.push_back({f[0], f[1], f[2]});
    } else if (key == "vn") {
      float f[3];
      if (!ParseFloats(rest, f, 3, 3, "normal")) return false;
      fileNormals.push_back({f[0], f[1], f[2]});
    } else if (key == "vt") {
      // Starts at zero because a line may give u alone; a third value is read and dropped.
      float f[3] = {0, 0, 0};
      if (!ParseFloats(rest, f, 1, 3, "texture coordinate")) return false;
      texcoords.push_back({f[0], f[1]});
    } else if (key == "f") {
      return ParseFace(rest);
    } else if (key == "o" || key == "g" || key == "s" || key == "usemtl" || key == "mtllib") {
      // Grouping and materials do not change the geometry.
    } else {
      return Fail("unsupported statement '" + std::string(key) + "'");
    }
    return true;
  }

  MeshLoadResult Run(std::string_view text) {
    size_t pos = 0;
    // The `<=` lets a last line without a newline through. Text that ends in a newline yields one
    // more empty line, which ParseLine ignores.
    while (pos <= text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      ++line;
      if (!ParseLine(text.substr(pos, end - pos))) return {nullptr, error};
      pos = end + 1;
    }
    // Concerns the file as a whole, so the message has no line number.
    if (mesh->triangles.empty()) return {nullptr, std::string(file) + ": no faces"};

    bool anyMissing = false;
    for (bool h : hasNormal) anyMissing |= !h;
    if (anyMissing) {
      // RecalculateNormals overwrites the whole array, so the file's normals are set aside and put
      // back after it. Smoothing works per mesh vertex: faces that meet at a position with
      // different texture indices are not averaged together.
      std::vector<Vector3> given = std::move(mesh->normals);
      mesh->RecalculateNormals();
      for (size_t i = 0; i < given.size(); ++i)
        if (hasNormal[i]) mesh->normals[i] = given[i];
    }
    // Without any vt line the array holds nothing but placeholder zeros. If the file has some,
    // corners without one keep (0, 0).
    if (texcoords.empty()) mesh->uv.clear();

    std::string_view stem = file;
    // The folder goes first, so that a dot in a folder name is not taken for the extension:
    // "a.b/wedge" gives "wedge".
    if (size_t slash = stem.find_last_of("/\\"); slash != std::string_view::npos) stem.remove_prefix(slash + 1);
    if (size_t dot = stem.rfind('.'); dot != std::string_view::npos) stem = stem.substr(0, dot);
    mesh->name = std::string(stem);
    mesh->RecalculateBounds();
    return {mesh, {}};
  }
};

// 32 MiB, checked before the text buffer is allocated.
constexpr std::streamoff kMaxObjBytes = 32 << 20;

}  // namespace

// Both views need to live just for this call, since the result holds its own strings.
MeshLoadResult ParseObj(std::string_view text, std::string_view fileName) {
  ObjParser parser;
  parser.file = fileName;
  return parser.Run(text);
}

MeshLoadResult LoadObj(const std::string& path) {
  // Opening at the end makes tellg return the size, and binary mode keeps that equal to the bytes
  // read below.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {nullptr, path + ": cannot open file"};
  std::streamoff size = in.tellg();
  if (size < 0) return {nullptr, path + ": cannot read file"};
  if (size > kMaxObjBytes) return {nullptr, path + ": file too large for a mesh (" + std::to_string(size) + " bytes)"};
  std::string text(static_cast<size_t>(size), '\0');
  in.seekg(0);
  if (!in.read(text.data(), size)) return {nullptr, path + ": cannot read file"};
  return ParseObj(text, path);
}

// ---- MeshLibrary ---------------------------------------------------------------------------------------

MeshLibrary::MeshLibrary(std::string rootFolder) : root_(std::move(rootFolder)) {}

// Primitive names win over files of the same name, and on that path `error` is left as it was.
std::shared_ptr<const Mesh> MeshLibrary::Get(std::string_view nameOrPath, std::string* error) {
  PrimitiveType type;
  if (Primitives::FromName(nameOrPath, type)) return Primitives::Get(type);

  std::string key(nameOrPath);
  // The key is the name as asked for, so "wedge" and "wedge.obj" are separate entries with
  // separate meshes even though they read the same file.
  auto it = cache_.find(key);
  if (it == cache_.end()) {
    Entry entry;
    if (key.empty()) {
      entry.error = "empty mesh name";
    } else {
      // A path starting with '/' is used as it is, and so is any path when the root is empty.
      std::string path = root_.empty() || key.front() == '/' ? key : root_ + "/" + key;
      // Asset references leave the extension off, like every other asset path.
      bool hasExtension = path.size() > 4 && path.compare(path.size() - 4, 4, ".obj") == 0;
      MeshLoadResult r = LoadObj(hasExtension ? path : path + ".obj");
      entry.mesh = r.mesh;
      entry.error = std::move(r.error);
    }
    // Failures are stored like successes, so a file that was repaired on disk is not tried again
    // until Clear.
    it = cache_.emplace(std::move(key), std::move(entry)).first;
  }
  // Writes an empty string on success, which wipes a message left from an earlier call.
  if (error) *error = it->second.error;
  return it->second.mesh;
}

// Meshes still held elsewhere live on through their shared pointers; a later Get loads a separate
// copy.
void MeshLibrary::Clear() { cache_.clear(); }

}  // namespace ih
