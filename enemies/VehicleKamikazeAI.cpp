/*
 * Drives the car from two loops that share state. StartCR releases the brake, opens the first
 * attack phase and then keeps checking whether the car is stuck. FixedUpdate flips the phases,
 * sends the navigation proxy towards a point near the goal and steers after the proxy. It also
 * adds to totalSpeed, which the routine reads and clears, and it leaves the steering alone while
 * the routine holds gear -1.
 */
#include "enemies/VehicleKamikazeAI.h"

#include "arcade/base/VectorExtensions.h"
#include "enemies/EnemyBase.h"
#include "enemies/EnemyMotion.h"
#include "enemies/NavAgentManager.h"
#include "enemies/RefNavAgent.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/GameSounds.h"
#include "game/Lazy.h"
#include "game/Level.h"
#include "vehicle/Vehicle.h"

namespace ih {

using namespace enemy_motion;

IH_COMPONENT(VehicleKamikazeAI, VehicleAIBase) {
  t.Field("startingDistance", &VehicleKamikazeAI::startingDistance);
  t.Field("stoppingDistance", &VehicleKamikazeAI::stoppingDistance);
  t.Field("durationForRandomPoints", &VehicleKamikazeAI::durationForRandomPoints);
  t.Field("durationForAttack", &VehicleKamikazeAI::durationForAttack);
}

void VehicleKamikazeAI::GenerateRefNavAgent() {
  if (!ownerEnemy) return;
  ownerEnemy->refNavAgent = NavAgentManager::GenerateAgent(transform().position());
  if (ownerEnemy->refNavAgent) ownerEnemy->refNavAgent->SetAgentRadius(kAgentRadius);
}

void VehicleKamikazeAI::destroyRefNavAgent() {
  // The proxy is an object of its own, so it has to be destroyed explicitly; clearing the pointer
  // makes a second call do nothing.
  if (!ownerEnemy || !ownerEnemy->refNavAgent) return;
  Destroy(&ownerEnemy->refNavAgent->gameObject());
  ownerEnemy->refNavAgent = nullptr;
}

void VehicleKamikazeAI::SelfDestroy() { destroyRefNavAgent(); }

Routine VehicleKamikazeAI::StartCR() {
  GenerateRefNavAgent();
  co_await Wait::EndOfFrame();
  if (ownerVehicle) ownerVehicle->set_VehicleBreak(false);
  if (ownerEnemy) ownerEnemy->state = EnemyState::Chase;
  isAttacking = true;
  attackTimer = durationForAttack;
  for (;;) {
    co_await Wait::Seconds(1.f);
    // The sum depends on the physics rate: at 50 steps a second, 30 means an average speed of 0.6.
    if (totalSpeed < kStuckSpeedSum) {
      set_Direction(-Direction());
      set_gear(-1);
      co_await Wait::Seconds(1.f);
    }
    totalSpeed = 0.f;
    set_gear(1);
  }
}

void VehicleKamikazeAI::TickFuse(float distance, Vector3 at) {
  fuseTimer_ -= Time::deltaTime();
  if (fuseTimer_ > 0.f) return;
  GameSounds::Play(GameSound::KamikazeFuse, at);
  // At 20 units the next beep comes after 0.5 s; below 5.6 units the gap stays at 0.14 s, and
  // beyond 40 at 1 s.
  fuseTimer_ = Mathf::Clamp(distance * kFuseSecondsPerUnit, kFuseFastest, kFuseSlowest);
}

void VehicleKamikazeAI::FixedUpdate() {
  attackTimer -= Time::deltaTime();
  if (attackTimer < 0.f) {
    isAttacking = !isAttacking;
    if (isAttacking) {
      attackTimer = durationForAttack;
    } else {
      attackTimer = durationForRandomPoints;
      Transform* point = Lazy::level ? Lazy::level->GetClosestRandomPoint(transform().position()) : nullptr;
      // Without a level or a point the car roams towards the world origin.
      randomPoint = point ? point->position() : Vector3::zero();
    }
  }

  if (!ownerEnemy || (ownerEnemy->state != EnemyState::Chase && ownerEnemy->state != EnemyState::Look)) return;
  Rigidbody* body = ownerVehicle ? ownerVehicle->rBody.get() : nullptr;
  float speed = body ? body->velocity().magnitude() : 0.f;
  totalSpeed += speed;
  if (gear() == -1 || (isAttacking && !ownerEnemy->attackTarget)) return;

  RefNavAgent* agent = ownerEnemy->refNavAgent.get();
  if (agent) agent->SetAgentSpeed(speed * kAgentLead);
  Vector3 g = isAttacking ? ownerEnemy->attackTarget->position() : randomPoint;
  Vector3 e = transform().position();
  // The point lies on the car's side of the goal: with the goal at x = 0, the car at x = 20 and
  // the default 5, it is x = 5.
  Vector3 d = g + FlatDirection(g, e) * stoppingDistance;
  // Without a proxy (no navigation in the scene) the car steers straight for its steering point.
  Vector3 a = agent ? agent->Position() : d;
  d.y = a.y;
  if (agent) agent->SetDestination(d);
  float c = VectorExtensions::DistanceXZ(d, e);
  float dist = VectorExtensions::DistanceXZ(g, e);
  if (isAttacking) TickFuse(dist, e);

  EnemyState& state = ownerEnemy->state;
  if (c < kArrivedDistance && state == EnemyState::Chase) {
    state = EnemyState::Look;  // hold the heading: drive through the goal
    return;
  }
  // With the defaults, a car that arrived about 5 from the goal must get more than 10 away before
  // it steers again.
  if (dist > startingDistance) state = EnemyState::Chase;
  if (state != EnemyState::Chase) return;
  Vector3 dir = FlatDirection(e, a);
  set_Direction({dir.x, dir.z});
}

}  // namespace ih
