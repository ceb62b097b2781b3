/*
 * Registers the active flag and makes the default SelfDestroy remove only the component, not its
 * game object.
 */
#include "enemies/EnemyBehaviourBase.h"

#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(EnemyBehaviourBase, Behaviour) { t.Field("active", &EnemyBehaviourBase::active); }

void EnemyBehaviourBase::SelfDestroy() { Destroy(this); }

}  // namespace ih
