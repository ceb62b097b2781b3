// Registration of the core object types, so references to them can be read and copied.
#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {
IH_REGISTER_TYPE_(Component, Object, TypeCategory::Component) {}
IH_COMPONENT(Behaviour, Component) {}
IH_COMPONENT(Transform, Component) {}
IH_REGISTER_TYPE_(GameObject, Object, TypeCategory::Object) {}
}  // namespace ih
