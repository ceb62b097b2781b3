#include "arcade/base/TransformExtensions.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace ih {

Transform* TransformExtensions::GetClosestTransform(const Transform& parent, Vector3 position, float farFrom) {
  return detail::ClosestIn(parent.children(), position, [=](float d) { return farFrom < d; });
}

void TransformExtensions::DestroyAllChildren(Transform& node) {
  if (node.gameObject().isTemplate()) {
    Log::Error(Str("DestroyAllChildren: '", node.gameObject().name(), "' is a template; its children stay"));
    return;
  }
  for (Transform* child : node.children()) Destroy(&child->gameObject());
  node.DetachChildren();
}

void TransformExtensions::DestroyAllChildrenImmediate(Transform& node) { DestroyAllChildren(node); }

}  // namespace ih
