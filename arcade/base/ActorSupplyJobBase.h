#pragma once
// A place that gives products (a generator, a stocked shelf): where a worker fetches.
#include "arcade/base/ActorJobBase.h"

namespace ih {

class ActorSupplyJobBase : public ActorJobBase {};

}  // namespace ih
