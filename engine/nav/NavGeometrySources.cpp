// Geometry from the engine's render and physics components, in world space.
#include "engine/core/GameObject.h"
#include "engine/nav/NavGeometry.h"
#include "engine/render/Renderer.h"

namespace ih {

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

void CollectColliders(GameObject&, bool, const NavSourceFilter&, NavGeometry&) {}

}  // namespace ih
