/*
 * Registers Interactor with its one loadable field, the object it refers to.
 */
#include "arcade/base/Interactor.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(Interactor, Behaviour) { t.Field("interactableObject", &Interactor::interactableObject); }

}  // namespace ih
