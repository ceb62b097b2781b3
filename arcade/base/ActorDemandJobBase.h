#pragma once
// A place that takes products (a shelf waiting to be filled): what a worker is sent to serve.
#include "arcade/base/ActorJobBase.h"

namespace ih {

class ActorDemandJobBase : public ActorJobBase {};

}  // namespace ih
