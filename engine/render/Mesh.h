#pragma once
// CPU-side triangle meshes: primitives, a small Wavefront OBJ reader and a shared library by name.
// Headless on purpose: the GL renderer uploads these, nothing here knows about a GPU.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Vector.h"

namespace ih {

// A triangle (a, b, c) faces the side that (b - a) × (c - a) points to: clockwise as seen from the front in
// the left-handed world, which is what the renderer culls by.
class Mesh {
 public:
  std::string name;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;    // empty or one per vertex
  std::vector<Vector2> uv;         // empty or one per vertex
  std::vector<uint32_t> triangles; // three indices per triangle
  Bounds bounds;                   // local space
  // A cheaper stand-in the renderer draws instead while the mesh covers less than `coarserBelowPixels` of
  // screen radius. The shared primitives come with a chain of them.
  std::shared_ptr<const Mesh> coarser;
  float coarserBelowPixels = 0.f;

  Mesh();
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh& other);
  Mesh(Mesh&& other) noexcept;
  Mesh& operator=(Mesh&& other) noexcept;

  size_t vertexCount() const { return vertices.size(); }
  size_t triangleCount() const { return triangles.size() / 3; }

  void RecalculateBounds();
  // Smooth normals, area-weighted over the triangles sharing each vertex.
  void RecalculateNormals();
  // Empty when the mesh can be drawn; otherwise what is wrong with it.
  std::string Validate() const;

  // Call after editing the arrays of a mesh that may already be on the GPU.
  void MarkModified() { ++version_; }

  // Unique per Mesh object for the life of the process, so a cache keyed by address can tell a new mesh
  // that reuses a freed one's memory.
  uint64_t id() const { return id_; }
  uint32_t version() const { return version_; }

 private:
  uint64_t id_;
  uint32_t version_ = 0;
};

enum class PrimitiveType { Cube, Sphere, Capsule, Cylinder, Plane, Quad, Cone };

namespace Primitives {
// Built once per process and never changed; safe to share everywhere. Round ones carry coarser stand-ins.
const std::shared_ptr<const Mesh>& Get(PrimitiveType type);
// "Cube", "Sphere", … ; false for any other name.
bool FromName(std::string_view name, PrimitiveType& out);
const char* Name(PrimitiveType type);

// Fresh, editable copies. Dimensions: cube 1×1×1 centred; sphere diameter 1; capsule and cylinder height
// 2, radius 0.5 along y; plane 10×10 on xz facing +y; quad 1×1 on xy facing −z; cone height 1, base
// radius 0.5, apex up, centred on its bounding box.
Mesh Cube();
Mesh Sphere(int longitudeSegments = 24, int latitudeSegments = 16);
Mesh Capsule(int longitudeSegments = 24, int capRings = 8);
Mesh Cylinder(int segments = 24);
Mesh Plane(int subdivisions = 10);
Mesh Quad();
Mesh Cone(int segments = 24);
}  // namespace Primitives

struct MeshLoadResult {
  std::shared_ptr<Mesh> mesh;  // null on failure
  std::string error;           // "file:line: what" on failure
  explicit operator bool() const { return mesh != nullptr; }
};

// Wavefront OBJ subset: v, vn, vt and f (triangles, quads, convex polygons; v, v/t, v//n, v/t/n and
// negative indices). o, g, s, usemtl and mtllib are ignored, anything else is an error. OBJ is
// right-handed, so x is mirrored and the winding reversed to land in the left-handed world.
MeshLoadResult ParseObj(std::string_view text, std::string_view fileName);
MeshLoadResult LoadObj(const std::string& path);

// Shared meshes by name: the primitive names, or a path of an .obj file relative to the root folder.
// Results, failures included, are cached, so a bad file is reported once.
class MeshLibrary {
 public:
  explicit MeshLibrary(std::string rootFolder = {});

  // Null when the name is neither a primitive nor a loadable file; `error` then says why.
  std::shared_ptr<const Mesh> Get(std::string_view nameOrPath, std::string* error = nullptr);
  void Clear();
  const std::string& root() const { return root_; }

 private:
  struct Entry {
    std::shared_ptr<const Mesh> mesh;
    std::string error;
  };
  std::string root_;
  std::unordered_map<std::string, Entry> cache_;
};

}  // namespace ih
