/*
 * Runs the shared life of an enemy from start to removal. Start gathers the sibling behaviours,
 * connects Health to HealthListener or to the vehicle, and launches a coroutine that keeps
 * rewriting attackTarget from GetTarget. A hit routed to HealthListener becomes Impact or Die, and
 * Die marks the state, tells the level and scatters the drops. Removing the body is a separate
 * step: SinkAndRemoveCR and the other protected helpers are there for subclasses to call.
 */
#include "enemies/EnemyBase.h"

#include "arcade/base/TransformExtensions.h"
#include "enemies/CollectableSpawner.h"
#include "enemies/EnemyBehaviourBase.h"
#include "enemies/HQ.h"
#include "enemies/NavAgentManager.h"
#include "enemies/RefNavAgent.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tween.h"
#include "game/GameManager.h"
#include "game/Lazy.h"
#include "game/Level.h"
#include "vehicle/Health.h"
#include "vehicle/Vehicle.h"

namespace ih {

IH_ENUM(EnemyType, {{"None", 0}, {"Character", 1}, {"Vehicle", 2}, {"Mech", 3}, {"Boss", 4}});
IH_ENUM(EnemyState, {{"None", 0}, {"Dead", 1}, {"Chase", 2}, {"Look", 3}, {"Win", 4}});
IH_ENUM(EnemyAttackType,
        {{"All", 0}, {"Player", 1}, {"HQ", 2}, {"Walls", 3}, {"Turrets", 4}, {"PlayerAndHQ", 5}});

IH_COMPONENT(EnemyBase, Warrior) {
  t.Field("gold", &EnemyBase::gold);
  t.Field("xp", &EnemyBase::xp);
  t.Field("attackType", &EnemyBase::attackType);
  t.Field("enemyType", &EnemyBase::enemyType);
  t.Field("state", &EnemyBase::state);
}

void EnemyBase::Start() {
  behaviours.clear();
  for (EnemyBehaviourBase* b : GetComponents<EnemyBehaviourBase>()) behaviours.emplace_back(b);
  // A second loop, so the list is complete before the first Init runs.
  for (const Ref<EnemyBehaviourBase>& b : behaviours)
    if (b) b->Init();

  if (Health* h = GetComponent<Health>()) {
    health = h;
    // An enemy typed Vehicle but lacking that component gets null here and falls back to its own
    // listener.
    Vehicle* vehicle = enemyType == EnemyType::Vehicle ? GetComponent<Vehicle>() : nullptr;
    if (vehicle) {
      // The vehicle routes its own hits: its health getter installs its listener.
      vehicle->health();
    } else {
      // The lambda calls a virtual, so a subclass that overrides HealthListener receives the hits.
      h->Init([this](Vector3 v, bool dead) { HealthListener(v, dead); });
    }
    h->currentEnergy = h->fullEnergy;
  }

  StartCoroutine(TargetingCR());
}

// Picks first and waits after, so a target is set at once and a lost one is replaced on the next
// pass, about 0.3 s later.
Routine EnemyBase::TargetingCR() {
  for (;;) {
    attackTarget = GetTarget();
    co_await Wait::Seconds(kTargetingInterval);
  }
}

namespace {

Transform* NodeOf(const Ref<Vehicle>& v) { return v ? &v->transform() : nullptr; }
Transform* NodeOf(const Ref<HQ>& hq) { return hq ? &hq->transform() : nullptr; }

// The scratch list is the caller's, so building candidates costs no allocation once it has grown.
Transform* Closest(std::vector<Transform*>& scratch, Vector3 from) {
  return TransformExtensions::GetClosestObject(scratch, from);
}

void Append(std::vector<Transform*>& out, const std::vector<Ref<Transform>>& list) {
  for (const Ref<Transform>& t : list)
    if (t) out.push_back(t.get());
}

}  // namespace

Transform* EnemyBase::GetTarget() {
  // One list serves all enemies: it is cleared on entry and used only within this call, so nothing
  // may keep it or call GetTarget again while it is being filled.
  static std::vector<Transform*> candidates;
  candidates.clear();
  Vector3 from = transform().position();
  // On endless ground there is nothing to defend: everyone goes for the car.
  EnemyAttackType type = Lazy::level && Lazy::level->visualParent ? EnemyAttackType::Player : attackType;
  Transform* result = nullptr;
  switch (type) {
    case EnemyAttackType::Player:
      result = NodeOf(Lazy::playerVehicle);
      break;
    case EnemyAttackType::Walls:
      if (Lazy::hq) Append(candidates, Lazy::hq->walls);
      result = Closest(candidates, from);
      break;
    case EnemyAttackType::Turrets:
      if (Lazy::hq) Append(candidates, Lazy::hq->turrets);
      result = Closest(candidates, from);
      break;
    case EnemyAttackType::All:
      if (Lazy::hq) {
        Append(candidates, Lazy::hq->walls);
        Append(candidates, Lazy::hq->turrets);
        candidates.push_back(NodeOf(Lazy::hq));
      }
      if (Transform* v = NodeOf(Lazy::playerVehicle)) candidates.push_back(v);
      result = Closest(candidates, from);
      break;
    case EnemyAttackType::PlayerAndHQ:
      if (Transform* hq = NodeOf(Lazy::hq)) candidates.push_back(hq);
      if (Transform* v = NodeOf(Lazy::playerVehicle)) candidates.push_back(v);
      result = Closest(candidates, from);
      break;
    case EnemyAttackType::HQ:
    default:
      break;
  }
  // Catches the HQ type, which sets no result, and the Player type when the vehicle is gone, since
  // NodeOf then gave null.
  if (!result && Lazy::gameManager) result = &Lazy::gameManager->transform();
  return result;
}

void EnemyBase::Win() { state = EnemyState::Win; }

void EnemyBase::Die(Vector3 _velocity) {
  (void)_velocity;
  // Further hits on the body stop here, otherwise each would report the death and drop the loot
  // again. The state changes before the level is told, so a nested call returns too.
  if (state == EnemyState::Dead) return;
  state = EnemyState::Dead;
  if (Lazy::level) Lazy::level->EnemyDead(this);
  DropCollectables();
}

void EnemyBase::DropCollectables() {
  Vector3 at = transform().position();
  // A count of zero or below drops nothing, and a kind without a pool is skipped: gold 3 and xp 2
  // make five items when both pools exist.
  for (int i = 0; i < gold; ++i)
    if (Collectable* c = CollectableSpawner::Spawn(CollectableType::Gold)) c->Appear(at, kDropMinRange, kDropMaxRange);
  for (int i = 0; i < xp; ++i)
    if (Collectable* c = CollectableSpawner::Spawn(CollectableType::XP)) c->Appear(at, kDropMinRange, kDropMaxRange);
}

void EnemyBase::SelfDestroy() {
  RemoveRefNavAgent();
  Destroy(&gameObject());
}

RefNavAgent* EnemyBase::MakeRefNavAgent(float agentSpeed) {
  refNavAgent = NavAgentManager::GenerateAgent(transform().position());
  if (refNavAgent) refNavAgent->SetAgentSpeed(agentSpeed);
  return refNavAgent.get();
}

void EnemyBase::RemoveRefNavAgent() {
  if (refNavAgent) Destroy(&refNavAgent->gameObject());
  // Cleared by hand so a second call finds nothing to destroy.
  refNavAgent = nullptr;
}

// A null _excludeBehaviour spares none, so every live behaviour is switched.
void EnemyBase::SetBehavioursActive(EnemyBehaviourBase* _excludeBehaviour, bool _state) {
  for (const Ref<EnemyBehaviourBase>& b : behaviours)
    if (b && b.get() != _excludeBehaviour) b->SetActivateState(_state);
}

// By index: a behaviour may change the list while it acts.
void EnemyBase::UpdateBehaviours() {
  for (size_t i = 0; i < behaviours.size(); ++i)
    if (behaviours[i]) behaviours[i]->UpdateBehaviour();
}

void EnemyBase::DestroyBehaviours() {
  for (size_t i = 0; i < behaviours.size(); ++i)
    if (behaviours[i]) behaviours[i]->SelfDestroy();
}

Routine EnemyBase::SinkAndRemoveCR(Ref<Rigidbody>& body, Ref<Collider>& collider) {
  co_await Wait::Seconds(kSinkDelay);
  // The body goes before the tween starts, so that physics does not move the corpse against it.
  if (body) Destroy(body.get());
  if (collider) Destroy(collider.get());
  co_await Wait::EndOfFrame();
  // SetRelative makes the vector an offset: a corpse at y 0.2 ends at -0.8 instead of travelling
  // to the point (0, -1, 0).
  co_await Tweens::Move(transform(), Vector3::down() * kSinkDepth, kSinkSeconds).SetRelative();
  co_await Wait::EndOfFrame();
  SelfDestroy();
}

void EnemyBase::HealthListener(Vector3 _hitVelocity, bool _dead) {
  if (_dead)
    Die(_hitVelocity);
  else
    Impact();
}

}  // namespace ih
