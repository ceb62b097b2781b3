/*
 * Releases the car at the end of a frame, then sets gear 1 every half second while FixedUpdate
 * steers towards the target.
 */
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
  for (;;) {
    co_await Wait::Seconds(kGearInterval);
    set_gear(1);
  }
}

void VehicleAI::FixedUpdate() {
  // Without a target nothing is written, so the last direction stays in force.
  if (!chase || !ownerEnemy || !ownerEnemy->attackTarget) return;
  Vector3 d = enemy_motion::FlatDirection(transform().position(), ownerEnemy->attackTarget->position());
  set_Direction({d.x, d.z});
}

}  // namespace ih
