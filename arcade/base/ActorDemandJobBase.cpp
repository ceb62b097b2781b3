#include "arcade/base/ActorDemandJobBase.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ActorDemandJobBase, Behaviour) {
  t.Field("container", &ActorDemandJobBase::container);
  t.Field("allocater", &ActorDemandJobBase::allocater);
}

}  // namespace ih
