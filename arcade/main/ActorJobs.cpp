/*
 * Registers both jobs for reflection, with `walkTransform` as a field; their behaviour is in the
 * header's templates.
 */
#include "arcade/main/ActorJobs.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ActorDemandJob, ActorDemandJobBase) { t.Field("walkTransform", &ActorDemandJob::walkTransform); }
IH_COMPONENT(ActorSupplyJob, ActorSupplyJobBase) { t.Field("walkTransform", &ActorSupplyJob::walkTransform); }

}  // namespace ih
