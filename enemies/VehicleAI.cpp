#include "enemies/VehicleAI.h"

#include "enemies/EnemyBase.h"
#include "enemies/EnemyMotion.h"
#include "engine/reflect/TypeRegistry.h"
#include "vehicle/Vehicle.h"

namespace ih {

IH_COMPONENT(VehicleAI, VehicleAIBase) {}

Routine VehicleAI::StartCR() {
  co_await Wait::EndOfFrame();
  if (ownerVehicle) ownerVehicle->set_VehicleBreak(false);
  chase = true;
  // An inert enemy is skipped by every gun and passed by every shot: a raider left inert could never be
  // fought, and one stuck by the headquarters held its wave open until the time ran out.
  if (ownerEnemy && ownerEnemy->state == EnemyState::None) ownerEnemy->state = EnemyState::Chase;
  for (;;) {
    co_await Wait::Seconds(kGearInterval);
    set_gear(1);
  }
}

void VehicleAI::FixedUpdate() {
  if (!chase || !ownerEnemy) return;
  // After the level's end (or its own death) it takes its foot off: the enemy stands still.
  if (ownerEnemy->state != EnemyState::Chase && ownerEnemy->state != EnemyState::Look) {
    set_Direction(Vector2::zero());
    return;
  }
  if (!ownerEnemy->attackTarget) return;
  Vector3 d = enemy_motion::FlatDirection(transform().position(), ownerEnemy->attackTarget->position());
  set_Direction({d.x, d.z});
}

}  // namespace ih
