/*
 * Registers four Counter methods with the type registry, each under the string that calls it.
 */
#include "engine/ui/testing/Recorder.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih::testing {

IH_COMPONENT(Counter, Behaviour) {
  t.Method("Add", &Counter::Add);
  t.Method("Scale", &Counter::Scale);
  t.Method("Bump", &Counter::Bump);
  t.Method("Fail", &Counter::Fail);
}

}  // namespace ih::testing
