/*
 * Applies a build site's state to lists of colliders or objects, in one pass and without
 * animation. Entries that no longer exist are skipped.
 */
#include "arcade/main/Activators.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ColliderActivator, ActivatorBase) { t.Field("colliders", &ColliderActivator::colliders); }
IH_COMPONENT(SceneObjectActivator, ActivatorBase) { t.Field("objects", &SceneObjectActivator::objects); }
IH_COMPONENT(SceneObjectActivationController, ActivatorBase) {
  t.Field("activateObjects", &SceneObjectActivationController::activateObjects);
  t.Field("deactivateObjects", &SceneObjectActivationController::deactivateObjects);
}

namespace {
void Show(const std::vector<Ref<GameObject>>& objects, bool shown) {
  for (const Ref<GameObject>& o : objects)
    if (o) o->SetActive(shown);
}
}  // namespace

// Preparing and activating do the same here; only the state passed in decides.
void ColliderActivator::Activate(bool state, bool) { Prepare(state); }
void ColliderActivator::Prepare(bool state) {
  for (const Ref<Collider>& c : colliders)
    if (c) c->set_enabled(state);
}

void SceneObjectActivator::Activate(bool state, bool) { Show(objects, state); }
void SceneObjectActivator::Prepare(bool state) { Show(objects, state); }

// Ignores `state`: even Activate(false) shows the first set and hides the second. Prepare is the
// exact reverse, so it has to run first.
void SceneObjectActivationController::Activate(bool, bool) {
  Show(activateObjects, true);
  Show(deactivateObjects, false);
}
void SceneObjectActivationController::Prepare(bool) {
  Show(activateObjects, false);
  Show(deactivateObjects, true);
}

}  // namespace ih
