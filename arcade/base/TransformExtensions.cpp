/*
 * Implements child searches, mesh bounds and child clearing by walking a node's child list. The
 * search and the clearing stop at direct children, while the bounds recurse through the whole
 * subtree and grow one shared box.
 */
#include "arcade/base/TransformExtensions.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

namespace ih {

Transform* TransformExtensions::GetClosestTransform(const Transform& parent, Vector3 position, float farFrom) {
  return detail::ClosestIn(parent.children(), position, [=](float d) { return farFrom < d; });
}

namespace {
void GrowByMeshes(const Transform& node, const Transform& root, Bounds& box) {
  if (const MeshFilter* f = node.gameObject().GetComponent<MeshFilter>()) {
    if (const Mesh* m = f->sharedMesh()) {
      Vector3 c = m->bounds.center, e = m->bounds.extents();
      // Each corner goes through world space into the root's space, which cancels the root's own
      // position, rotation and scale.
      box.Encapsulate(root.InverseTransformPoint(node.TransformPoint(c - e)));
      box.Encapsulate(root.InverseTransformPoint(node.TransformPoint(c + e)));
    }
  }
  for (const Transform* child : node.children()) GrowByMeshes(*child, root, box);
}
}  // namespace

Bounds TransformExtensions::GetLocalBoundsForObject(const Transform& root) {
  Bounds box(Vector3::zero(), Vector3::zero());
  GrowByMeshes(root, root, box);
  return box;
}

void TransformExtensions::DestroyAllChildren(Transform& node) {
  if (node.gameObject().isTemplate()) {
    Log::Error(Str("DestroyAllChildren: '", node.gameObject().name(), "' is a template; its children stay"));
    return;
  }
  for (Transform* child : node.children()) Destroy(&child->gameObject());
  // Detaching must follow the loop: a node already emptied would leave no children to schedule.
  node.DetachChildren();
}

void TransformExtensions::DestroyAllChildrenImmediate(Transform& node) { DestroyAllChildren(node); }

}  // namespace ih
