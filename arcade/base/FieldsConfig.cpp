/*
 * Writes configured values into the fields of marked behaviours and drives the time scale. Execute
 * walks the behaviours under a root, FirstMatch picks at most one entry for each, and Apply writes
 * that entry through the field's registered reader. Everything hangs on the instance set in Awake:
 * objects passed to Execute before then keep their values.
 */
#include "engine/reflect/Json.h"
#include "arcade/base/FieldsConfig.h"

#include "arcade/base/OrvoConfigurableAttribute.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_RECORD(FieldItemConfig) {
  t.Field("active", &FieldItemConfig::active);
  t.Field("type", &FieldItemConfig::type);
  t.Field("sceneObjectName", &FieldItemConfig::sceneObjectName);
  t.Field("field", &FieldItemConfig::field);
  t.Field("stringValue", &FieldItemConfig::stringValue);
  t.Field("floatValue", &FieldItemConfig::floatValue);
  t.Field("intValue", &FieldItemConfig::intValue);
  t.Field("boolValue", &FieldItemConfig::boolValue);
}

IH_COMPONENT(FieldsConfig, Behaviour) {
  t.Field("gameSpeed", &FieldsConfig::gameSpeed);
  t.Field("fields", &FieldsConfig::fields);
}

bool FieldItemConfig::checkSceneObject(const GameObject& object) const {
  if (sceneObjectName.empty()) return true;
  // A name with a slash is tried as a scene path first and then still compared as a plain name, so
  // an object whose own name contains a slash can match too.
  if (sceneObjectName.find('/') != std::string::npos && World::Current().Find(sceneObjectName) == &object)
    return true;
  return object.name() == sceneObjectName;
}

// The last FieldsConfig to awake becomes the one Execute reads.
void FieldsConfig::Awake() { Instance = this; }

// Written on every update, so a time scale set elsewhere lasts only until the next one.
void FieldsConfig::Update() { Time::set_timeScale(gameSpeed); }

namespace {

const FieldItemConfig* FirstMatch(const std::vector<FieldItemConfig>& fields, const std::string& className,
                                  const GameObject& object) {
  // List order decides: if two active entries accept the same object and class, one for field "a"
  // and the next for field "b", only "a" is set.
  for (const FieldItemConfig& f : fields)
    if (f.active && f.type == className && f.checkSceneObject(object)) return &f;
  return nullptr;
}

void Apply(Behaviour& target, const TypeInfo& type, const FieldItemConfig& entry) {
  for (const FieldInfo* f : type.AllFields()) {
    if (!f->isPublic || f->name != entry.field) continue;
    Json value;
    // The field's kind picks the member to read, not which member was filled in: an Int field with
    // floatValue 2.5 and intValue 0 receives 0.
    switch (f->ops->kind) {
      case ValueKind::Float: value = entry.floatValue; break;
      case ValueKind::Int: value = entry.intValue; break;
      case ValueKind::Bool: value = entry.boolValue; break;
      case ValueKind::String: value = entry.stringValue; break;
      default: continue;  // vectors, references, lists... are not overridable
    }
    // Written through the field's own reader, so the value lands in the field's exact C++ type and obeys
    // the field's rules (a price may not go below 0); a refused value leaves the field as it was.
    Object* self = &target;
    // The old value is kept as JSON because a read that throws may already have changed the field;
    // the catch reads it back.
    Json before;
    f->ops->write(f->address(self), before);
    ReadContext ctx("FieldsConfig");
    try {
      f->Read(value, self, ctx);
    } catch (const AssetError& e) {
      ReadContext undo("FieldsConfig");
      f->ops->read(before, f->address(self), undo);
      Log::Warning(Str("FieldsConfig: ", type.name, ".", f->name, " on '", target.gameObject().name(),
                       "' not set: ", e.message()));
    }
  }
}

}  // namespace

void FieldsConfig::Execute(GameObject* root) {
  FieldsConfig* config = Instance.get();
  if (!root || !config || config->fields.empty()) return;
  for (Behaviour* b : root->GetComponentsInChildren<Behaviour>(true)) {
    const TypeInfo* type = TypeOfObject(b);
    // Behaviours without type information or without the configurable mark are passed over, even
    // when an entry names their class.
    if (!type || !OrvoConfigurableAttribute::IsDefined(type)) continue;
    if (const FieldItemConfig* entry = FirstMatch(config->fields, type->name, b->gameObject()))
      Apply(*b, *type, *entry);
  }
}

}  // namespace ih
