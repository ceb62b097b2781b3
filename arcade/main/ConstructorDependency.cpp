/*
 * Walks the listed sites and fails at the first unbuilt one; unset entries are skipped, so an
 * empty list counts as met.
 */
#include "arcade/main/ConstructorDependency.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ConstructorDependency, DependencyBase) {
  t.Field("constructors", &ConstructorDependency::constructors);
}

bool ConstructorDependency::Check() {
  for (const Ref<ConstructorBase>& c : constructors)
    if (c && !c->isBuilt()) return false;
  return true;
}

}  // namespace ih
