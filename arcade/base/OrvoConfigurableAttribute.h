#pragma once
// The mark that opens a component class to designer field overrides (FieldsConfig) and by-name upgrade
// calls. It is the registry's flag; this names it the way game code talks about it:
//
//   IH_COMPONENT(Shop, Behaviour) {
//     OrvoConfigurableAttribute::Mark(t);
//     t.Field("price", &Shop::price);
//   }
#include "engine/reflect/TypeRegistry.h"

namespace ih {

class OrvoConfigurableAttribute {
 public:
  template <typename T>
  static void Mark(TypeBuilder<T>& t) {
    t.Configurable();
  }
  // A class carries the mark when it or one of its registered bases was marked, so the thin concrete
  // classes keep the mark of their Base class.
  static bool IsDefined(const TypeInfo* t) {
    for (; t; t = t->base)
      if (t->configurable) return true;
    return false;
  }
  static bool IsDefined(const Object* o) { return IsDefined(TypeOfObject(o)); }
};

}  // namespace ih
