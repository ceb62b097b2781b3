// Geometry from the engine's render and physics components, in world space.
#include <LinearMath/btConvexHullComputer.h>

#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/nav/NavGeometry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"

namespace ih {

namespace {

float MaxAbs(float a, float b) { return std::fmax(std::fabs(a), std::fabs(b)); }

// Round shapes as low-poly solids: enough to carve or walk on at voxel resolution.
const Mesh& Ball() {
  static const Mesh m = Primitives::Sphere(12, 8);
  return m;
}
const Mesh& Tube() {
  static const Mesh m = Primitives::Cylinder(12);
  return m;
}

// Axis `direction` takes the primitive's y; the other two follow cyclically, so winding is kept.
Vector3 AlongAxis(Vector3 p, int direction) {
  if (direction == 0) return {p.y, p.z, p.x};
  if (direction == 2) return {p.z, p.x, p.y};
  return p;
}

// Faces of the convex hull, each fanned into triangles facing out.
void HullTriangles(const std::vector<Vector3>& points, std::vector<Vector3>& verts, std::vector<uint32_t>& tris) {
  btConvexHullComputer hull;
  if (points.size() < 4 ||
      hull.compute(&points[0].x, static_cast<int>(sizeof(Vector3)), static_cast<int>(points.size()), 0.f, 0.f) < 0.f)
    return;
  for (int i = 0; i < hull.vertices.size(); ++i) verts.push_back({hull.vertices[i].x(), hull.vertices[i].y(), hull.vertices[i].z()});
  for (int f = 0; f < hull.faces.size(); ++f) {
    const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
    const int a = first->getSourceVertex();
    const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace();
    for (int guard = 0; e != first && e->getTargetVertex() != a && guard < 1024; ++guard) {
      tris.insert(tris.end(), {static_cast<uint32_t>(a), static_cast<uint32_t>(e->getSourceVertex()),
                               static_cast<uint32_t>(e->getTargetVertex())});
      e = e->getNextEdgeOfFace();
    }
  }
}

void AddCollider(const Collider& c, bool solid, NavGeometry& out) {
  const Transform& t = c.transform();
  // The physics layer's own model of a collider: its object's origin and rotation, the lossy scale
  // folded into the shape.
  const Vector3 s = t.lossyScale();
  const Matrix4x4 frame = Matrix4x4::TRS(t.position(), t.rotation(), Vector3::one());
  std::vector<Vector3> verts;
  if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    const Vector3 size = Vector3::Scale(box->size, s);
    out.AddBox(frame, Vector3::Scale(box->center, s), {std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)}, solid);
  } else if (auto* ball = dynamic_cast<const SphereCollider*>(&c)) {
    const float d = 2.f * std::fabs(ball->radius) * std::fmax(std::fabs(s.x), MaxAbs(s.y, s.z));
    const Vector3 centre = Vector3::Scale(ball->center, s);
    for (Vector3 p : Ball().vertices) verts.push_back(centre + p * d);
    out.AddTriangles(frame, verts, Ball().triangles, solid);
  } else if (auto* cap = dynamic_cast<const CapsuleCollider*>(&c)) {
    if (cap->direction < 0 || cap->direction > 2) return;
    const int dir = cap->direction;
    const float across = dir == 0 ? MaxAbs(s.y, s.z) : dir == 1 ? MaxAbs(s.x, s.z) : MaxAbs(s.x, s.y);
    const float r = std::fabs(cap->radius) * across;
    const float along = dir == 0 ? s.x : dir == 1 ? s.y : s.z;
    const float h = std::fmax(std::fabs(cap->height * along), 2.f * r);
    const Vector3 centre = Vector3::Scale(cap->center, s);
    // The primitive is 1 across and 2 long.
    for (Vector3 p : Tube().vertices) verts.push_back(centre + AlongAxis({p.x * 2.f * r, p.y * h * 0.5f, p.z * 2.f * r}, dir));
    out.AddTriangles(frame, verts, Tube().triangles, solid);
  } else if (auto* mc = dynamic_cast<const MeshCollider*>(&c)) {
    std::shared_ptr<const Mesh> mesh = mc->sharedMesh;
    if (!mesh && !mc->meshName.empty())
      if (PhysicsSystem* ps = PhysicsSystem::Current(false)) mesh = ps->meshes().Get(mc->meshName);
    std::vector<uint32_t> tris;
    if (mesh) {
      for (Vector3 p : mesh->vertices) verts.push_back(Vector3::Scale(p, s));
      tris = mesh->triangles;
    } else if (mc->meshName.empty()) {
      std::vector<Vector3> points;
      for (Vector3 p : mc->points) points.push_back(Vector3::Scale(p, s));
      HullTriangles(points, verts, tris);
    }
    out.AddTriangles(frame, verts, tris, solid);
  }
}

}  // namespace

void CollectRenderMeshes(GameObject& g, bool solid, const NavSourceFilter& filter, NavGeometry& out) {
  // Skinned meshes are bodies that move; only what stays put is ground or wall.
  const MeshRenderer* renderer = g.GetComponent<MeshRenderer>();
  if (!renderer || !renderer->enabled() || dynamic_cast<const SkinnedMeshRenderer*>(renderer)) return;
  const MeshFilter* f = g.GetComponent<MeshFilter>();
  const Mesh* mesh = f ? f->sharedMesh() : nullptr;
  if (!mesh || mesh->triangles.empty()) return;
  const Matrix4x4& toWorld = g.transform().localToWorldMatrix();
  if (!filter.Accepts(WorldBounds(toWorld, mesh->bounds))) return;
  out.AddTriangles(toWorld, mesh->vertices, mesh->triangles, solid);
}

void CollectColliders(GameObject& g, bool solid, const NavSourceFilter& filter, NavGeometry& out) {
  for (Component* comp : g.components()) {
    auto* c = dynamic_cast<Collider*>(comp);
    if (!c || !c->enabled() || c->isTrigger) continue;
    // Bodies the simulation moves would leave their shape behind.
    if (const Rigidbody* body = c->attachedRigidbody(); body && !body->isKinematic) continue;
    if (!filter.Accepts(c->bounds())) continue;
    AddCollider(*c, solid, out);
  }
}

}  // namespace ih
