/*
 * Registers the light's data fields and enum names, and keeps enabled lights listed in the current
 * RenderSystem. OnEnable and OnDisable go through reg_, and Main() searches that list from the
 * front.
 */
#include "engine/render/Light.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_ENUM(LightType, {{"Spot", 0}, {"Directional", 1}, {"Point", 2}});
IH_ENUM(LightShadows, {{"None", 0}, {"Hard", 1}, {"Soft", 2}});

IH_COMPONENT(Light, Behaviour) {
  t.Field("lightType", &Light::type);  // "type" names the component in data
  t.Field("color", &Light::color);
  t.Field("intensity", &Light::intensity);
  t.Field("shadows", &Light::shadows);
  t.Field("shadowStrength", &Light::shadowStrength);
}

Light* Light::Main() {
  RenderSystem* s = RenderSystem::Current();
  if (!s) return nullptr;
  // Null entries are skipped, and spot and point lights do not match.
  for (Light* l : s->lights().items())
    if (l && l->type == LightType::Directional) return l;
  return nullptr;
}

void Light::OnEnable() { RenderSystem::Register(*this, reg_); }
void Light::OnDisable() { RenderSystem::Unregister(*this, reg_); }

}  // namespace ih
