#include "enemies/EnemyBase.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_ENUM(EnemyState, {{"None", 0}, {"Dead", 1}, {"Chase", 2}, {"Look", 3}, {"Win", 4}});

IH_COMPONENT(EnemyBase, Warrior) { t.Field("state", &EnemyBase::state); }

}  // namespace ih
