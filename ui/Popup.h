#pragma once
// What the popups made from a root asset on demand have in common (the settings, the slot fitter): one of
// a kind open at a time, and the inner panel scaling in when opened and out before the popup goes, on
// unscaled time, since a popup may have paused the game.
#include <functional>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

class Transform;

namespace Popup {

// The popup of type T that is open and not closing, or null.
template <typename T>
T* FindOpen() {
  for (T* open : FindObjectsOfType<T>())
    if (!open->closing()) return open;
  return nullptr;
}

// A new popup from the root asset `resourcePath`, its object named `instanceName`. Null when the asset is
// missing or broken (the loader logs why) or its root has no T (logged, and the copy destroyed).
template <typename T>
T* Make(const char* resourcePath, const char* instanceName) {
  auto* popupTemplate = Resources::Load<GameObject>(resourcePath);
  if (!popupTemplate) return nullptr;
  GameObject* made = Instantiate(*popupTemplate);
  if (!made) return nullptr;
  made->set_name(instanceName);
  T* popup = made->GetComponent<T>();
  if (!popup) {
    Log::Error(Str(resourcePath, ": the template has no ", TypeOf<T>()->name));
    Destroy(made);
  }
  return popup;
}

// From `fromScale` up to full size, overshooting a little.
void ScaleIn(Transform& panel, float fromScale, float seconds);
// Down to nothing, then `done`.
void ScaleOut(Transform& panel, float seconds, std::function<void()> done);

}  // namespace Popup
}  // namespace ih
