#pragma once
// The concrete customer spawner and the framework's own life cycle, which asks for no customer.
#include "arcade/base/ActorLifeCycleBase.h"
#include "arcade/base/ActorRequesterBase.h"

namespace ih {

class ActorRequester : public ActorRequesterBase {};
class ActorLifeCycle : public ActorLifeCycleBase {};

}  // namespace ih
