#include "game/Level.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/Lazy.h"

namespace ih {

IH_COMPONENT(Level, Behaviour) {}

void Level::Awake() { Lazy::level = this; }

}  // namespace ih
