/*
 * Registers the tutorial component, with no fields for a scene to set.
 */
#include "game/Tutorial.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(Tutorial, Behaviour) {}

}  // namespace ih
