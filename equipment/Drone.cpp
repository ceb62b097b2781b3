/*
 * Runs a timed companion that trails the player's vehicle and shoots at enemies. A coroutine picks
 * the enemy at intervals, while Update handles lifetime, following, firing and aiming from that
 * last pick. The aim point is detached in Start so it moves independently of the drone, and
 * OnDestroy has to remove it.
 */
#include "equipment/Drone.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "equipment/Bullet.h"
#include "game/Lazy.h"
#include "game/Level.h"
#include "game/ParticleManager.h"
#include "vehicle/Vehicle.h"

namespace ih {

IH_COMPONENT(Drone, Behaviour) {
  t.Field("props", &Drone::props);
  t.Field("barrel", &Drone::barrel);
  t.Field("source", &Drone::source);
  t.Field("target", &Drone::target);
  t.Field("bulletTemplate", &Drone::bulletTemplate);
  t.Field("fireRate", &Drone::fireRate);
  t.Method("Fire", &Drone::Fire);
}

void Drone::Start() {
  if (target) target->SetParent(nullptr, true);
  // Replaces whatever leash was set before Start.
  distanceToVehicle = Random::Range(kLeashMin, kLeashMax);
  StartCoroutine(TargetCR());
}

Routine Drone::TargetCR() {
  while (true) {
    // Waiting comes first, so the drone has no target from this search for its first 0.3 s.
    co_await Wait::Seconds(kTargetInterval);
    Level* level = Lazy::level.get();
    targetEnemy = level ? level->GetClosestEnemyTransfom(transform().position(), kTargetNear, range, true) : nullptr;
  }
}

void Drone::Update() {
  Vehicle* vehicle = Lazy::playerVehicle.get();
  // The remaining life does not run down either while the vehicle is missing.
  if (!vehicle || exploded_) return;
  const float dt = Time::deltaTime();
  if (duration < 0.f) {
    exploded_ = true;
    ParticleManager::Play(ParticleType::MediumExplosion, transform().position());
    Destroy(&gameObject());
    return;
  }
  duration -= dt;

  const Vector3 v = vehicle->transform().position();
  const Vector3 followPoint{v.x, kHeight, v.z};
  const Vector3 at = transform().position();
  // Inside the leash the drone stays put; outside it moves towards the follow point by at most 10
  // units per second.
  if (Vector3::Distance(at, followPoint) > distanceToVehicle)
    transform().set_position(Vector3::MoveTowards(at, followPoint, kFollowSpeed * dt));

  for (const Ref<Transform>& prop : props)
    if (prop) prop->Rotate(Vector3::up(), kPropDegreesPerSecond * dt);

  cooldown += dt;
  // Time keeps adding up without an enemy, so the first shot can come as soon as one is found.
  if (cooldown > fireRate && targetEnemy) Fire();

  if (targetEnemy && target) {
    // The aim point chases the enemy at 20 units per second, so a 10-unit jump takes half a second
    // to catch up.
    target->set_position(Vector3::MoveTowards(target->position(), targetEnemy->position(), accuracy * dt));
    if (source) source->LookAt(target->position() + Vector3{0.f, kAimRaise, 0.f});
  }
}

void Drone::Fire() {
  cooldown = 0.f;
  if (!bulletTemplate || !barrel) return;
  Bullet* bullet = Instantiate(*bulletTemplate, barrel.get());
  // Zero velocity: the drone's own movement adds nothing to the bullet's speed.
  bullet->Init(Vector3::zero(), range, "Player");
}

void Drone::OnDestroy() {
  if (target) Destroy(&target->gameObject());
}

}  // namespace ih
