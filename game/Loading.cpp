/*
 * Hands control from the boot scene to the one named by firstScene.
 */
#include "game/Loading.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(Loading, Behaviour) {}

void Loading::Start() { SceneManager::LoadScene(firstScene); }

}  // namespace ih
