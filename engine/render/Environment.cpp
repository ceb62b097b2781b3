/*
 * Registers the Environment fields and picks which environment applies. Enabling and disabling add
 * and remove the component in the render system's list, which Current() searches by priority.
 * Start is separate from that choice and writes the sun settings to the main light.
 */
#include "engine/render/Environment.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Light.h"

namespace ih {

IH_COMPONENT(Environment, Behaviour) {
  t.Field("priority", &Environment::priority);
  t.Field("skyTop", &Environment::skyTop);
  t.Field("skyHorizon", &Environment::skyHorizon);
  t.Field("skyGround", &Environment::skyGround);
  t.Field("ambientColor", &Environment::ambientColor);
  t.Field("fogColor", &Environment::fogColor);
  t.Field("fogDensity", &Environment::fogDensity).NotNegative();
  t.Field("setSun", &Environment::setSun);
  t.Field("sunColor", &Environment::sunColor);
  t.Field("sunIntensity", &Environment::sunIntensity).NotNegative();
  t.Field("sunRotation", &Environment::sunRotation);
}

Environment* Environment::Current() {
  RenderSystem* s = RenderSystem::Current();
  if (!s) return nullptr;
  Environment* best = nullptr;
  // Null entries are skipped. Because of >=, the later entry wins a tie: priorities 0, 5, 5 give
  // the third.
  for (Environment* e : s->environments().items())
    if (e && (!best || e->priority >= best->priority)) best = e;
  return best;
}

void Environment::OnEnable() { RenderSystem::Register(*this, reg_); }
void Environment::OnDisable() { RenderSystem::Unregister(*this, reg_); }

// Does not consult Current(), so if several environments have setSun, the last to start decides
// the light.
void Environment::Start() {
  if (!setSun) return;
  // The scene's sun is shared by every level; the level in play sets it to its own time of day.
  if (Light* sun = Light::Main()) {
    sun->color = sunColor;
    sun->intensity = sunIntensity;
    sun->transform().set_rotation(Quaternion::Euler(sunRotation));
  }
}

}  // namespace ih
