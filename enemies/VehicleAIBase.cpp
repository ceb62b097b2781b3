/*
 * Finds the car's Vehicle and EnemyBase, then launches StartCR, which derived drivers override;
 * the one here only waits a frame.
 */
#include "enemies/VehicleAIBase.h"

#include "enemies/EnemyBase.h"
#include "engine/reflect/TypeRegistry.h"
#include "vehicle/Vehicle.h"

namespace ih {

IH_COMPONENT(VehicleAIBase, JoystickBase) {}

void VehicleAIBase::Awake() {
  ownerVehicle = GetComponent<Vehicle>();
  ownerEnemy = GetComponent<EnemyBase>();
}

void VehicleAIBase::Start() { StartCoroutine(StartCR()); }

Routine VehicleAIBase::StartCR() { co_await Wait::Frame(); }

}  // namespace ih
