#include "enemies/HQ.h"

#include "engine/reflect/TypeRegistry.h"
#include "game/Lazy.h"

namespace ih {

IH_COMPONENT(HQ, Warrior) {}

void HQ::Awake() { Lazy::hq = this; }

}  // namespace ih
