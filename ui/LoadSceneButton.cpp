/*
 * Loads the scene named in the data when the button is clicked; an empty name is logged and leaves
 * the time scale and scene untouched.
 */
#include "ui/LoadSceneButton.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(LoadSceneButton, Behaviour) {
  t.Field("sceneName", &LoadSceneButton::sceneName);
  t.Method("Load", &LoadSceneButton::Load);
}

void LoadSceneButton::Load() {
  if (sceneName.empty()) {
    Log::Error(Str("LoadSceneButton on '", gameObject().name(), "': no scene named"));
    return;
  }
  Time::set_timeScale(1.f);
  SceneManager::LoadScene(sceneName);
}

}  // namespace ih
