#include "arcade/main/AllocaterInteractor.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(AllocaterInteractor, AllocaterInteractorBase) {}

}  // namespace ih
