/*
 * Checks the layer once, outside the recursion, so a refused call logs a single error and no
 * object in the tree is written.
 */
#include "arcade/base/SceneObjectExtensions.h"

#include "engine/core/Log.h"

namespace ih {

namespace {
void SetLayerTree(GameObject& object, int layer) {
  object.set_layer(layer);
  for (Transform* child : object.transform().children()) SetLayerTree(child->gameObject(), layer);
}
}  // namespace

void SceneObjectExtensions::SetRecursiveLayer(GameObject& object, int layer) {
  if (layer < 0 || layer > 31) {
    Log::Error(Str("SetRecursiveLayer: layer ", layer, " is outside 0..31 ('", object.name(), "' unchanged)"));
    return;
  }
  SetLayerTree(object, layer);
}

}  // namespace ih
