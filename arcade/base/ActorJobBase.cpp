/*
 * Registers the abstract job type with its container and allocater as fields.
 */
#include "arcade/base/ActorJobBase.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ActorJobBase, Behaviour) {
  t.Field("container", &ActorJobBase::container);
  t.Field("allocater", &ActorJobBase::allocater);
}

}  // namespace ih
