#include "arcade/base/ComponentExtensions.h"

#include <typeindex>

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

namespace {
// The registration of exactly this class; a registered base does not stand in for it.
const TypeInfo* ExactType(const Component& c) { return TypeRegistry::Instance().Find(std::type_index(typeid(c))); }
}  // namespace

Component* ComponentExtensions::GetCopyOf(Component* comp, const Component* other) {
  if (!comp || !other) return nullptr;
  if (typeid(*comp) != typeid(*other)) return nullptr;
  if (comp == other) return comp;
  const TypeInfo* t = ExactType(*comp);
  if (!t) {
    Log::Warning(Str("GetCopyOf: class ", typeid(*comp).name(), " is not registered; nothing copied"));
    return comp;
  }
  for (const FieldInfo& f : t->fields) {
    // One field that fails to copy must not keep the others from being copied.
    try {
      f.ops->copy(f.address(const_cast<Component*>(other)), f.address(comp), nullptr);
    } catch (const std::exception& e) {
      Log::Warning(Str("GetCopyOf: field '", f.name, "' of ", t->name, " not copied: ", e.what()));
    }
  }
  return comp;
}

Component* ComponentExtensions::AddComponent(GameObject& object, const Component& toAdd) {
  const TypeInfo* t = ExactType(toAdd);
  if (!t || !t->create) {
    Log::Error(Str("AddComponent: cannot make a component of class ", t ? t->name : typeid(toAdd).name(), " for '",
                   object.name(), "'"));
    return nullptr;
  }
  if (dynamic_cast<const Transform*>(&toAdd)) {
    Log::Error(Str("AddComponent: '", object.name(), "' already has its transform"));
    return nullptr;
  }
  auto* c = static_cast<Component*>(t->CreateObject());
  c->set_type(t);
  object.AttachComponent(c, true);
  return GetCopyOf(c, &toAdd);
}

}  // namespace ih
