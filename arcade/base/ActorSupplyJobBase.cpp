#include "arcade/base/ActorSupplyJobBase.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ActorSupplyJobBase, Behaviour) {
  t.Field("container", &ActorSupplyJobBase::container);
  t.Field("allocater", &ActorSupplyJobBase::allocater);
}

}  // namespace ih
