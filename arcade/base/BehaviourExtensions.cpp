/*
 * Runs the designer override pass for made or renamed objects; a component is first resolved to
 * its owning game object, since the pass takes a game object as root.
 */
#include "arcade/base/BehaviourExtensions.h"

#include "arcade/base/FieldsConfig.h"
#include "engine/core/Log.h"

namespace ih {

void detail::MissingTemplate() { Log::Error("OrvoInstantiate: the template is missing"); }

// A null object fails both casts, so nothing runs.
void BehaviourExtensions::ConfigureObject(Object* object) {
  if (auto* go = dynamic_cast<GameObject*>(object))
    FieldsConfig::Execute(go);
  else if (auto* c = dynamic_cast<Component*>(object))
    FieldsConfig::Execute(&c->gameObject());
}

void BehaviourExtensions::SetName(Behaviour& behaviour, const std::string& name) {
  SetName(behaviour.gameObject(), name);
}

void BehaviourExtensions::SetName(GameObject& object, const std::string& name) {
  object.set_name(name);
  FieldsConfig::Execute(&object);
}

}  // namespace ih
