/*
 * Launches a missile at a target chosen once in Init, then turns and advances it each physics step
 * while it gains speed. The target is not chosen again, so losing it ends the flight.
 */
#include "equipment/HomingMissile.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/Lazy.h"
#include "game/Level.h"
#include "vehicle/Vehicle.h"
#include "vehicle/Warrior.h"

namespace ih {

IH_COMPONENT(HomingMissile, Bullet) { t.Field("target", &HomingMissile::target); }

void HomingMissile::Init(Vector3 _startVelocity, float _range, const std::string& _ownerTag) {
  range = _range;
  TakeOwner(_ownerTag);
  // Only the size of the start velocity counts, not its direction: a shooter moving at 20 adds 20.
  speed = _startVelocity.magnitude() + speed;
  Detach();
  StartCoroutine(ExplodeAfterCR(kExplodeAfter));
  bool fromPlayer = ownerWarrior && Lazy::playerVehicle && ownerWarrior.get() == Lazy::playerVehicle.get();
  if (fromPlayer)
    target = Lazy::level ? Lazy::level->GetMostPowerfullEnemyTransfom() : nullptr;
  else
    target = Lazy::playerVehicle ? &Lazy::playerVehicle->transform() : nullptr;
}

void HomingMissile::FixedUpdate() {
  if (spent()) return;
  if (!target) {
    Vanish();
    return;
  }
  const float dt = Time::deltaTime();
  Transform& t = transform();
  Vector3 towards = target->position() - t.position();
  // The turn is capped per step: at a step of 0.02 s it is 0.03 radians, about 1.7 degrees.
  Vector3 heading = Vector3::RotateTowards(t.forward(), towards, kTurnRadiansPerSecond * dt, 0.f);
  if (rBody)
    rBody->MoveRotation(Quaternion::LookRotation(heading));
  else
    t.set_rotation(Quaternion::LookRotation(heading));
  // When Advance reports false, the step ends without a speed gain.
  if (!Advance(heading.normalized(), speed * dt)) return;
  speed += dt * incrementSpeed;
}

}  // namespace ih
