/*
 * Checks meshes by their geometry instead of by stored vertex lists: triangle normals show the
 * winding, signed volume shows that closed shapes face outwards, and bounds show the size. One
 * parameterised test runs over the primitives and their coarser chains, and the rest cover mesh
 * identity, normals, validation, OBJ parsing and the library. The disk tests read small files from
 * a testdata folder in the source tree.
 */
#include "engine/render/Mesh.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace ih {
namespace {

using ::testing::HasSubstr;

constexpr float kPi = 3.14159265f;

// Follows the winding and is not normalised: its length is twice the triangle's area, so callers
// that compare directions normalise it first.
Vector3 GeometricNormal(const Mesh& m, size_t tri) {
  const Vector3& a = m.vertices[m.triangles[tri * 3]];
  const Vector3& b = m.vertices[m.triangles[tri * 3 + 1]];
  const Vector3& c = m.vertices[m.triangles[tri * 3 + 2]];
  return Vector3::Cross(b - a, c - a);
}

// Signed volume by the divergence theorem: positive only when every triangle faces outwards.
float SignedVolume(const Mesh& m) {
  double v = 0;
  for (size_t t = 0; t < m.triangleCount(); ++t) {
    const Vector3& a = m.vertices[m.triangles[t * 3]];
    const Vector3& b = m.vertices[m.triangles[t * 3 + 1]];
    const Vector3& c = m.vertices[m.triangles[t * 3 + 2]];
    // Each triangle forms a tetrahedron with the origin, whose volume is a · (b × c) / 6, negative
    // when the triangle faces the origin. On a closed shape the parts outside cancel, so the
    // result does not depend on where the origin lies.
    v += Vector3::Dot(a, Vector3::Cross(b, c)) / 6.0;
  }
  return static_cast<float>(v);
}

void ExpectVec(Vector3 actual, Vector3 expected, float tol = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

// One expected shape: the full size of its bounding box and its ideal, unfaceted volume.
struct PrimitiveCase {
  PrimitiveType type;
  Vector3 size;
  float volume;  // 0 for open surfaces
};

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, DimensionsWindingAndNormals) {
  const PrimitiveCase& pc = GetParam();
  const Mesh& m = *Primitives::Get(pc.type);
  SCOPED_TRACE(Primitives::Name(pc.type));

  // Runs before the loops below, which index the arrays without checks of their own.
  EXPECT_EQ(m.Validate(), "");
  EXPECT_EQ(m.name, Primitives::Name(pc.type));
  // ASSERT instead of EXPECT, because a short array would make the later loops read past its end.
  ASSERT_EQ(m.normals.size(), m.vertexCount());
  ASSERT_EQ(m.uv.size(), m.vertexCount());
  ASSERT_GT(m.triangleCount(), 0u);
  ExpectVec(m.bounds.center, Vector3::zero());
  ExpectVec(m.bounds.size, pc.size);

  for (size_t i = 0; i < m.vertexCount(); ++i) {
    ASSERT_NEAR(m.normals[i].magnitude(), 1.f, 1e-4f) << "vertex " << i;
    ASSERT_GE(m.uv[i].x, 0.f);
    ASSERT_LE(m.uv[i].x, 1.f);
    ASSERT_GE(m.uv[i].y, 0.f);
    ASSERT_LE(m.uv[i].y, 1.f);
  }
  // Each triangle faces the way its vertex normals say, so culling and lighting agree.
  for (size_t t = 0; t < m.triangleCount(); ++t) {
    Vector3 geo = GeometricNormal(m, t).normalized();
    // A dot product of 0.1 allows about 84° between the flat triangle and its smooth normals. The
    // aim is to catch flipped triangles, not to measure how round the shape is.
    for (int k = 0; k < 3; ++k)
      ASSERT_GT(Vector3::Dot(geo, m.normals[m.triangles[t * 3 + k]]), 0.1f) << "triangle " << t;
  }
  if (pc.volume > 0) {
    // Flat facets cut inside the true curve, so the volume comes out a little low: a 24-sided
    // cylinder has about 98.9 % of the ideal one, well within 3 %.
    EXPECT_NEAR(SignedVolume(m), pc.volume, pc.volume * 0.03f);
  }

  // Stand-ins keep the shape's box and outward winding with ever fewer triangles, for ever smaller sizes.
  const Mesh* finer = &m;
  // Walks the whole chain, comparing each mesh with the one before it for cost and with the full
  // one for shape.
  for (const Mesh* c = m.coarser.get(); c; finer = c, c = c->coarser.get()) {
    EXPECT_EQ(c->Validate(), "");
    EXPECT_LT(c->triangleCount(), finer->triangleCount());
    // The last mesh has threshold 0, so a chain of 24, 10, 0 passes, while a finer mesh that was
    // left at 0 would fail.
    EXPECT_GT(finer->coarserBelowPixels, c->coarserBelowPixels);
    ExpectVec(c->bounds.center, m.bounds.center);
    ExpectVec(c->bounds.size, m.bounds.size);
    // The wide 25 % tolerance is for the coarsest shapes; an 8-sided cylinder keeps about 90 % of
    // the round volume.
    EXPECT_NEAR(SignedVolume(*c), pc.volume, pc.volume * 0.25f);
  }
}

// Volumes are written as formulas with radius 0.5: the capsule is a cylinder of height 1 plus a
// whole sphere, 0.785 + 0.524 = 1.309. The name function makes a failing case show up as its shape
// instead of a number.
INSTANTIATE_TEST_SUITE_P(
    All, PrimitiveTest,
    ::testing::Values(PrimitiveCase{PrimitiveType::Cube, {1, 1, 1}, 1.f},
                      PrimitiveCase{PrimitiveType::Sphere, {1, 1, 1}, kPi / 6.f},
                      PrimitiveCase{PrimitiveType::Capsule, {1, 2, 1}, kPi * 0.25f + kPi / 6.f},
                      PrimitiveCase{PrimitiveType::Cylinder, {1, 2, 1}, kPi * 0.25f * 2.f},
                      PrimitiveCase{PrimitiveType::Cone, {1, 1, 1}, kPi * 0.25f / 3.f},
                      PrimitiveCase{PrimitiveType::Plane, {10, 0, 10}, 0.f},
                      PrimitiveCase{PrimitiveType::Quad, {1, 1, 0}, 0.f}),
    [](const auto& info) { return std::string(Primitives::Name(info.param.type)); });

TEST(Primitives, FlatOnesFaceTheirSideWithUprightTextures) {
  // Seen from the front in the left-handed world, u grows to the viewer's right and v upwards.
  struct Case {
    PrimitiveType type;
    Vector3 normal, right, up;
  };
  const Case cases[] = {{PrimitiveType::Quad, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
                        {PrimitiveType::Plane, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
  for (const Case& c : cases) {
    const Mesh& m = *Primitives::Get(c.type);
    SCOPED_TRACE(Primitives::Name(c.type));
    Vector3 half = m.bounds.extents();
    // Picks the half-size along each texture axis. This works because the right and up vectors in
    // the cases are positive unit axes.
    float halfRight = Vector3::Dot(half, c.right), halfUp = Vector3::Dot(half, c.up);
    for (size_t i = 0; i < m.vertexCount(); ++i) {
      ExpectVec(m.normals[i], c.normal);
      // Position predicts the texture coordinate: on the plane, x = -5 gives 0, x = 0 gives 0.5
      // and x = 2 gives 0.7. A mirrored or rotated texture would break this at the first corner.
      EXPECT_NEAR(m.uv[i].x, 0.5f + 0.5f * Vector3::Dot(m.vertices[i], c.right) / halfRight, 1e-5f);
      EXPECT_NEAR(m.uv[i].y, 0.5f + 0.5f * Vector3::Dot(m.vertices[i], c.up) / halfUp, 1e-5f);
    }
    for (size_t t = 0; t < m.triangleCount(); ++t) ExpectVec(GeometricNormal(m, t).normalized(), c.normal);
  }
}

TEST(Primitives, SharedByTypeAndName) {
  // Compares the pointers, so it fails if a second call builds another sphere of equal shape.
  EXPECT_EQ(Primitives::Get(PrimitiveType::Sphere), Primitives::Get(PrimitiveType::Sphere));
  for (PrimitiveType t : {PrimitiveType::Cube, PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cylinder,
                          PrimitiveType::Plane, PrimitiveType::Quad, PrimitiveType::Cone}) {
    PrimitiveType back{};
    // A round trip through both directions shows that the name table and the enum agree for each
    // type.
    ASSERT_TRUE(Primitives::FromName(Primitives::Name(t), back));
    EXPECT_EQ(back, t);
  }
  PrimitiveType unused{};
  // Lower case is refused, which leaves such names free for files.
  EXPECT_FALSE(Primitives::FromName("cube", unused));
  EXPECT_FALSE(Primitives::FromName("", unused));
}

TEST(Mesh, CopiesGetTheirOwnIdentityAndEditsBumpTheVersion) {
  Mesh a = Primitives::Cube();
  Mesh b = a;
  EXPECT_NE(a.id(), b.id());
  EXPECT_EQ(b.vertices, a.vertices);
  uint32_t v = b.version();
  // Assigning from a temporary takes the move path, while the copy above used the copy
  // constructor.
  b = Primitives::Quad();
  // Tests for a change and not for a particular number, since a cache just has to see that the
  // version differs.
  EXPECT_NE(b.version(), v);
  v = b.version();
  b.MarkModified();
  EXPECT_NE(b.version(), v);
}

TEST(Mesh, RecalculateNormalsWeighsByArea) {
  // A big triangle facing +y and a tiny one facing +z share vertex 0.
  Mesh m;
  m.vertices = {{0, 0, 0}, {0, 0, 10}, {10, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}};
  // The cross products are (0, 100, 0) for the big triangle and (0, 0, -0.01) for the tiny one, so
  // vertex 0 ends up almost exactly at +y.
  m.triangles = {0, 1, 2, 0, 4, 3};
  m.RecalculateNormals();
  ExpectVec(m.normals[1], {0, 1, 0});
  ExpectVec(m.normals[3], {0, 0, -1});
  // Without area weights the two directions would count the same and y would be about 0.71, so
  // this limit tells the two methods apart.
  EXPECT_GT(m.normals[0].y, 0.99f);
  EXPECT_NEAR(m.normals[0].magnitude(), 1.f, 1e-5f);
}

TEST(Mesh, ValidateNamesTheProblem) {
  // Builds a fresh valid triangle for each case, so one edit cannot leak into the next.
  auto base = [] {
    Mesh m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.triangles = {0, 1, 2};
    return m;
  };
  EXPECT_EQ(base().Validate(), "");
  // An empty mesh counts as valid.
  EXPECT_EQ(Mesh().Validate(), "");

  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*edit)(Mesh&);
    const char* message;
  };
  // Each edit breaks one rule and keeps the others, so the message can come from one check alone.
  // The extra index 0, for example, is in range and spoils just the count.
  const Case cases[] = {
      {"partial triangle", [](Mesh& m) { m.triangles.push_back(0); }, "not a multiple of 3"},
      {"index past the end", [](Mesh& m) { m.triangles[1] = 3; }, "triangle index 3 at 1 is out of range"},
      {"normals short", [](Mesh& m) { m.normals = {{0, 0, 1}}; }, "1 normals for 3 vertices"},
      {"uvs long", [](Mesh& m) { m.uv.resize(4); }, "4 uvs for 3 vertices"},
      {"nan vertex", [](Mesh& m) { m.vertices[2].y = std::nanf(""); }, "vertex 2 is not finite"},
  };
  for (const Case& c : cases) {
    Mesh m = base();
    c.edit(m);
    EXPECT_THAT(m.Validate(), HasSubstr(c.message)) << c.what;
  }
}

// ---- OBJ ----

TEST(Obj, QuadWithNormalsAndUvsIsMirroredIntoTheLeftHandedWorld) {
  // A right-handed quad in the xy plane facing +z, counter-clockwise from the front.
  const char* text =
      "# exported\n"
      "o Quad\n"
      "v 0 0 0\nv 2 0 0\nv 2 1 0\nv 0 1 0\n"
      "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
      "vn 0 0 1\n"
      "s off\n"
      "f 1/1/1 2/2/1 3/3/1 4/4/1\n";
  // Going through the text form keeps the test off the disk; the name is needed for the mesh name
  // and for messages.
  MeshLoadResult r = ParseObj(text, "quad.obj");
  ASSERT_TRUE(r) << r.error;
  const Mesh& m = *r.mesh;
  EXPECT_EQ(m.Validate(), "");
  EXPECT_EQ(m.name, "quad");
  // The two triangles use six corners, but the quad has four distinct ones, so merging must leave
  // four vertices.
  ASSERT_EQ(m.vertexCount(), 4u);
  EXPECT_EQ(m.triangleCount(), 2u);
  ExpectVec(m.vertices[1], {-2, 0, 0});
  ExpectVec(m.normals[0], {0, 0, 1});
  // Texture coordinates are not mirrored along with the positions.
  EXPECT_EQ(m.uv[2], Vector2(1, 1));
  ExpectVec(m.bounds.center, {-1, 0.5f, 0});
  ExpectVec(m.bounds.size, {2, 1, 0});
  // Mirroring x alone would turn the triangles over. Reversing the fan undoes that: the first
  // triangle becomes (0,0,0), (-2,1,0), (-2,0,0), whose cross product is (0, 0, 2).
  for (size_t t = 0; t < m.triangleCount(); ++t) ExpectVec(GeometricNormal(m, t).normalized(), {0, 0, 1});
}

TEST(Obj, SharedCornersAreMergedAndNegativeIndicesCountBack) {
  // With four vertices defined, -4 -2 -3 means 1 3 2, so the two faces share corners 1 and 3. The
  // mix of line endings checks that '\r' is stripped.
  MeshLoadResult r = ParseObj("v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\r\nf -4 -2 -3\r\nf 1 4 3\n", "a.obj");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.mesh->vertexCount(), 4u);
  EXPECT_EQ(r.mesh->triangleCount(), 2u);
  // The vertices got placeholder uvs while parsing, and these must be gone when the file defines
  // no texture coordinates.
  EXPECT_TRUE(r.mesh->uv.empty());
  // No normals in the file: computed from the faces (counter-clockwise from above in the file, so up).
  for (const Vector3& n : r.mesh->normals) ExpectVec(n, {0, 1, 0});
}

TEST(Obj, CornersWithAndWithoutNormalsAreDifferentVertices) {
  // Both faces use the same three positions, once with a normal index and once without. As the
  // corner keys differ, nothing is merged and the second face starts at vertex 3.
  MeshLoadResult r = ParseObj("v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 -1\nf 1//1 2//1 3//1\nf 1 2 3\n", "b.obj");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.mesh->vertexCount(), 6u);
  ExpectVec(r.mesh->normals[0], {0, 0, -1});  // from the file
  ExpectVec(r.mesh->normals[3], {0, 0, 1});   // computed: this face is wound the other way
}

// Compares whole messages, so a change of wording in the parser has to be made here as well.
TEST(Obj, BadInputReportsFileAndLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  // The blank lines check that skipped lines still count. The 20-digit index does not fit a long
  // long, so it is reported as bad and not as out of range. The last two cases fail after the
  // final line and have no line number.
  const Case cases[] = {
      {"v 0 0\n", "m.obj:1: vertex needs 3 values, got 2"},
      {"v 0 0 0 1 2\n", "m.obj:1: too many values for vertex"},
      {"\n\nv 0 zero 0\n", "m.obj:3: bad number 'zero' in vertex"},
      {"v 0 0 nan\n", "m.obj:1: bad number 'nan' in vertex"},
      {"vn 0 1\n", "m.obj:1: normal needs 3 values, got 2"},
      {"vt\n", "m.obj:1: texture coordinate needs 1 values, got 0"},
      {"v 0 0 0\nv 1 0 0\nf 1 2 3\n", "m.obj:3: vertex index 3 out of range (2 defined)"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "m.obj:4: vertex index 0 out of range (3 defined)"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf -4 1 2\n", "m.obj:4: vertex index -4 out of range (3 defined)"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1 2/1 3/1\n", "m.obj:4: texture coordinate index 1 out of range (0 defined)"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1//2 2 3\n", "m.obj:4: normal index 2 out of range (0 defined)"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/a 2 3\n", "m.obj:4: bad texture coordinate index 'a'"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1/1/1 2 3\n", "m.obj:4: bad face corner '1/1/1/1'"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf /1 2 3\n", "m.obj:4: face corner '/1' has no vertex index"},
      {"v 0 0 0\nv 1 0 0\nf 1 2\n", "m.obj:3: face needs at least 3 vertices, got 2"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 99999999999999999999\n", "m.obj:4: bad vertex index '99999999999999999999'"},
      {"v 0 0 0\nl 1 1\n", "m.obj:2: unsupported statement 'l'"},
      {"\x89PNG\r\n\x1a\n", "m.obj:1: unsupported statement '\x89PNG'"},
      {"v 0 0 0\n# only points\n", "m.obj: no faces"},
      {"", "m.obj: no faces"},
  };
  for (const Case& c : cases) {
    MeshLoadResult r = ParseObj(c.text, "m.obj");
    // Prints the input with a failure, since the cases have no names.
    EXPECT_FALSE(r) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
  }
}

TEST(Obj, TrailingCommentsAndPolygonsBeyondQuads) {
  MeshLoadResult r = ParseObj("v 0 0 0\nv 1 0 0\nv 1 1 0 # corner\nv 0.5 1.5 0\nv 0 1 0\nf 1 2 3 4 5 # pentagon\n", "p.obj");
  ASSERT_TRUE(r) << r.error;
  // Five corners give 5 - 2 = 3 triangles. The comments after a vertex and after the face must not
  // be read as values.
  EXPECT_EQ(r.mesh->triangleCount(), 3u);
}

// IH_SOURCE_DIR has to be defined by the build, which lets the tests run from any working
// directory.
const std::string kTestData = std::string(IH_SOURCE_DIR) + "/engine/render/testdata";

TEST(Obj, LoadsFromDiskAndReportsMissingFiles) {
  MeshLoadResult r = LoadObj(kTestData + "/wedge.obj");
  ASSERT_TRUE(r) << r.error;
  EXPECT_EQ(r.mesh->name, "wedge");
  EXPECT_EQ(r.mesh->Validate(), "");
  // A positive volume shows that the mirrored file still faces outwards; reversed winding would
  // give -0.5.
  EXPECT_NEAR(SignedVolume(*r.mesh), 0.5f, 1e-5f);

  MeshLoadResult missing = LoadObj(kTestData + "/nope.obj");
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.error, kTestData + "/nope.obj: cannot open file");
}

TEST(MeshLibrary, SharesPrimitivesAndFilesAndRemembersFailures) {
  MeshLibrary lib(kTestData);
  EXPECT_EQ(lib.Get("Capsule"), Primitives::Get(PrimitiveType::Capsule));

  // A leftover message shows that a successful file load empties the string instead of leaving it
  // alone.
  std::string error = "stale";
  auto wedge = lib.Get("wedge", &error);
  ASSERT_NE(wedge, nullptr) << error;
  EXPECT_EQ(error, "");
  EXPECT_EQ(lib.Get("wedge.obj"), lib.Get("wedge.obj"));
  // The same key must return the same object, not a second load with equal contents.
  EXPECT_EQ(lib.Get("wedge"), wedge);

  // A misspelt primitive is looked up as a file, so the message names the path that was tried.
  EXPECT_EQ(lib.Get("Cubee", &error), nullptr);
  EXPECT_EQ(error, kTestData + "/Cubee.obj: cannot open file");
  EXPECT_EQ(lib.Get("bad", &error), nullptr);
  EXPECT_THAT(error, HasSubstr("bad.obj:3: "));
  // Emptied so that the second lookup has to supply the stored message again by itself.
  error.clear();
  EXPECT_EQ(lib.Get("bad", &error), nullptr);
  EXPECT_THAT(error, HasSubstr("bad.obj:3: "));
  // An empty name is refused without touching the disk, so its message contains no path.
  EXPECT_EQ(lib.Get("", &error), nullptr);
  EXPECT_EQ(error, "empty mesh name");
}

}  // namespace
}  // namespace ih
