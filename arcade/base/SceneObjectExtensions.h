#pragma once
#include "engine/core/GameObject.h"

namespace ih {

class SceneObjectExtensions {
 public:
  // The object first, then each child's whole subtree in child order. A layer outside 0..31 is
  // refused with an error and nothing changes.
  static void SetRecursiveLayer(GameObject& object, int layer);
};

}  // namespace ih
