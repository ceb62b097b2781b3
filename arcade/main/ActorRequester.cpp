#include "arcade/main/ActorRequester.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ActorRequester, ActorRequesterBase) {}
IH_COMPONENT(ActorLifeCycle, ActorLifeCycleBase) {}

}  // namespace ih
