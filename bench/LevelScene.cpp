/*
 * Builds a level with a steady load of enemies, shots, pick-ups and effects, and steps it frame by
 * frame. The constructor prepares a fresh data folder, the world, a circling car and the load,
 * then runs the settle frames. Frame refills what has run out, moves the car and ticks the world;
 * Check counts what is still active, and Problem judges those counts against the load. RawSetup
 * copies bodies, agents, static boxes and shots out for the raw baseline. After a constructor
 * error the scene is incomplete, so callers must test error() before stepping it.
 */
#include "bench/LevelScene.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <system_error>

#include "bench/FreshInstall.h"
#include "enemies/CollectableSpawner.h"
#include "enemies/EnemyBase.h"
#include "enemies/EnemyCharacter.h"
#include "enemies/EnemyMech.h"
#include "enemies/HQ.h"
#include "game/ParticleManager.h"
#include "enemies/RefNavAgent.h"
#include "engine/assets/Resources.h"
#include "engine/core/DataDir.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/ObjectPool.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "equipment/Bullet.h"
#include "game/CurrentGame.h"
#include "game/GameEffects.h"
#include "game/GameManager.h"
#include "game/Lazy.h"
#include "game/Level.h"
#include "vehicle/Health.h"
#include "vehicle/Vehicle.h"

namespace ih::bench {

namespace {

constexpr float kCarRadius = 35.f;
constexpr float kCarAngularSpeed = 0.25f;  // radians per second: about 9 units per second, faster than any enemy
constexpr float kShotHeight = 8.f;         // over the tallest enemy
constexpr float kMinShotRange = 10.f;
constexpr float kMaxShotRange = 40.f;
constexpr int kBigEffectFrames = 30;
constexpr float kPickupInner = 45.f;  // the car's circle stays well inside: nothing is collected
constexpr float kPickupOuter = 75.f;
// In radians, about 137.5 degrees. Turning by this much per index spreads objects round the circle
// instead of lining them up in spokes.
constexpr float kGoldenAngle = 2.399963f;

void MakeInvulnerable(Component& c) {
  if (Health* h = c.GetComponent<Health>()) h->invulnerable = true;
}

}  // namespace

// Depends on time alone, so Frame can also ask where the car will be later. At t = 0 it is at (35,
// 0.5, 0), and a lap takes 2 * pi / 0.25, about 25 seconds.
Vector3 LevelScene::CarAt(float t) {
  const float a = t * kCarAngularSpeed;
  return {kCarRadius * std::cos(a), 0.5f, kCarRadius * std::sin(a)};
}

LevelScene::LevelScene(const LevelLoad& load) : load_(load) {
  // A folder per process: two benchmark runs at once must not share (or delete) one save.
  dataDir_ = "level-" + std::to_string(::getpid());
  // Must come before the world and the resource loads, as it sets the data folder, asset root and
  // seed. The destructor rebuilds the same folder name from dataDir_.
  FreshInstall(dataDir_, 3);
  CurrentGame::set_GraphicsDetailLevel(load.graphicsLevel);
  world_ = std::make_unique<World>();
  world_->SetHoldWhileLoading(true);  // as the game's runner does: a level start's frames hold for its mesh

  (new GameObject("GameManager"))->AddComponent<GameManager>();
  auto* carObject = new GameObject("Car");
  carObject->set_tag("Player");
  carObject->AddComponent<Rigidbody>()->isKinematic = true;
  carObject->AddComponent<BoxCollider>()->size = {1.8f, 1.f, 3.6f};
  carObject->AddComponent<Health>()->invulnerable = true;
  car_ = carObject->AddComponent<Vehicle>();
  car_->transform().set_position(CarAt(0.f));
  Lazy::playerVehicle = car_;

  Level* model = Resources::Load<Level>("levels/Level10");
  EnemyBase* soldier = Resources::Load<EnemyBase>("templates/enemies/RifleSoldier");
  EnemyBase* mech = Resources::Load<EnemyBase>("templates/enemies/Mech");
  bulletTemplate_ = Resources::Load<Bullet>("templates/equipment/GunBullet");
  if (!model || !soldier || !mech || !bulletTemplate_) {
    error_ = "the shipped level, enemy or bullet templates are missing";
    return;
  }
  level_ = Instantiate(*model);
  level_->attackWaves.clear();  // only the enemies placed here
  if (!Lazy::hq) {
    error_ = "the level has no headquarters";
    return;
  }
  MakeInvulnerable(*Lazy::hq);
  for (int i = 0; i < load.enemies; ++i) {
    const float angle = float(i) * kGoldenAngle;
    // Ten rings from 20 to 65 units: enemy 13 gets 20 + 3 * 5 = 35.
    const float r = 20.f + float(i % 10) * 5.f;
    EnemyBase* e = Instantiate(i % 2 ? *mech : *soldier, {r * std::cos(angle), 0.f, r * std::sin(angle)},
                               Quaternion::identity(), &level_->transform());
    // Everyone after the car, which keeps moving: walls and turrets would hold them still in front.
    e->attackType = EnemyAttackType::Player;
    MakeInvulnerable(*e);
    level_->enemies.emplace_back(e);
    enemies_.emplace_back(e);
  }
  // The barrels come from the seeded generator, so adding or reordering Random draws moves them.
  // Ranges step from 10 to 40 over sixteen barrels, which keeps the shots from all ending
  // together: barrel 5 gets 10 + 30 * 5 / 15 = 20.
  for (int i = 0; i < load.bullets; ++i) {
    auto* barrel = new GameObject("Barrel");
    const float r = Random::Range(0.f, 50.f);
    const float a = Random::Range(0.f, 6.2831853f);
    barrel->transform().set_position({r * std::cos(a), kShotHeight, r * std::sin(a)});
    barrel->transform().set_rotation(Quaternion::Euler(0.f, Random::Range(0.f, 360.f), 0.f));
    barrels_.push_back(&barrel->transform());
    ranges_.push_back(kMinShotRange + (kMaxShotRange - kMinShotRange) * float(i % 16) / 15.f);
  }
  shots_.resize(barrels_.size());
  pickups_.reserve(size_t(load.pickups));
  for (int i = 0; i < load.settleFrames; ++i) Frame();
}

// References are dropped before the world holding their objects, and the preferences store is
// closed before its folder is removed. The error_code overload keeps a failed removal from
// throwing out of the destructor.
LevelScene::~LevelScene() {
  enemies_.clear();
  shots_.clear();
  pickups_.clear();
  world_.reset();
  Prefs::Close();
  DataDir::Set("");
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::temp_directory_path() / ("ironhold-" + dataDir_ + "-bench"), ignored);
}

// Keeps load_.pickups slots filled. An active pick-up stays; a missing or inactive one is replaced
// in its own slot, at the spot its index gives. A failed spawn ends the pass, and the next Frame
// tries again.
void LevelScene::TopUpPickups() {
  if (!CollectableSpawner::Current()) return;
  for (size_t i = 0; i < size_t(load_.pickups); ++i) {
    if (i < pickups_.size() && pickups_[i] && pickups_[i]->gameObject().activeSelf()) continue;
    Collectable* c = CollectableSpawner::Spawn(i % 3 ? CollectableType::Gold : CollectableType::XP);
    if (!c) return;
    c->lifeTime = 0.f;  // they stay where they fell
    const float angle = float(i) * kGoldenAngle;
    // The radius runs from 45 to 75: pick-up 11 lies at 45 + 30 * 11 / 22 = 60.
    const float r = kPickupInner + (kPickupOuter - kPickupInner) * float(i % 23) / 22.f;
    c->Appear({r * std::cos(angle), 0.f, r * std::sin(angle)}, 0.f, 0.5f);
    if (i < pickups_.size())
      pickups_[i] = c;
    else
      pickups_.emplace_back(c);
  }
}

void LevelScene::Frame() {
  launches_ = 0;
  inFlight_ = 0;
  for (size_t i = 0; i < barrels_.size(); ++i) {
    // An empty slot fires without an explosion, while a spent shot first gets one at the end of
    // its range. If the spawn fails, the slot stays empty and uncounted until the next frame tries
    // again.
    if (!shots_[i] || shots_[i]->spent()) {
      if (load_.effects && shots_[i])
        ParticleManager::Play(ParticleType::SmallExplosion,
                              barrels_[i]->position() + barrels_[i]->forward() * ranges_[i], 0.f);
      shots_[i] = Spawn(*bulletTemplate_, barrels_[i]);  // from the shot pool, as the guns fire
      if (!shots_[i]) continue;
      shots_[i]->Init(Vector3::zero(), ranges_[i], "Player");
      ++launches_;
    }
    ++inFlight_;
  }
  if (load_.pickups > 0) TopUpPickups();
  // frames_ advances only with effects on, because && stops early. The large effects come on
  // frames 30, 60 and so on, settle frames included: two where the car will be in one second, the
  // burst at the car itself.
  if (load_.effects && ++frames_ % kBigEffectFrames == 0) {
    const Vector3 near = CarAt(time_ + 1.f);
    ParticleManager::Play(ParticleType::BigExplosion, near, 0.f);
    GameEffects::Play(EffectKind::Wreck, near, 3.f);
    GameEffects::Play(EffectKind::PickupBurst, CarAt(time_));
  }
  // The car moves before the tick, so the world's update already sees it at its new place.
  time_ += kFrame;
  car_->transform().set_position(CarAt(time_));
  world_->Tick(kFrame);
}

int LevelScene::AllBullets() const { return int(world_->FindObjectsOfType<Bullet>().size()); }

// Counts the load as the last Frame left it. l.result means the level is over: the player or
// headquarters is gone, or an enemy is in the Win state.
LevelLiveness LevelScene::Check() const {
  LevelLiveness l;
  l.result = !Lazy::playerVehicle || !Lazy::hq || Lazy::hq->isDead;
  for (const Ref<EnemyBase>& e : enemies_) {
    if (!e || e->state == EnemyState::Dead) continue;
    ++l.enemiesAlive;
    if (e->state == EnemyState::Win) l.result = true;
    if (e->state == EnemyState::Chase && e->attackTarget) ++l.chasing;
    if (e->refNavAgent)
      if (NavMeshAgent* a = e->refNavAgent->agent(); a && a->velocity().magnitude() > 0.5f) ++l.moving;
    if (Rigidbody* b = e->GetComponent<Rigidbody>(); b && !b->IsSleeping()) ++l.awakeBodies;
  }
  // This is Frame's count of its own barrels' shots; AllBullets also finds those fired by others.
  l.bullets = inFlight_;
  for (const Ref<Collectable>& c : pickups_)
    l.pickups += c && c->gameObject().activeSelf() && c->CanCollect() ? 1 : 0;
  if (RenderSystem* render = world_->GetSystem<RenderSystem>()) {
    for (const ParticleSystem* p : render->particleSystems().items())
      if (p) l.particles += p->particleCount();
    // particlesDrawn is read after building a frame, so the count reflects the current scene.
    render->BuildFrame(frame_);
    l.particlesDrawn = render->particlesDrawn();
  }
  return l;
}

// Returns the first rule broken, or an empty string when the level is live. Shares are compared in
// whole numbers by cross-multiplying: with 50 enemies, 37 chasing fails (148 < 150) and 38 passes.
// A load of zero passes its rule, as 0 < 0 is false.
std::string LevelScene::Problem(const LevelLiveness& l) const {
  const int n = load_.enemies;
  if (l.result) return "the level ended";
  if (l.enemiesAlive < n) return Str(n - l.enemiesAlive, " of ", n, " enemies died");
  // Some stop and look when they reach their spot beside the car, until it has driven off again: about
  // one in sixteen at any time.
  if (4 * l.chasing < 3 * n) return Str("only ", l.chasing, " of ", n, " enemies chasing");
  if (4 * l.moving < 3 * n) return Str("only ", l.moving, " of ", n, " enemies moving");
  if (10 * l.awakeBodies < 9 * n) return Str("only ", l.awakeBodies, " of ", n, " enemy bodies awake");
  if (10 * l.bullets < 9 * load_.bullets) return Str("only ", l.bullets, " of ", load_.bullets, " bullets in flight");
  if (10 * l.pickups < 9 * load_.pickups) return Str("only ", l.pickups, " of ", load_.pickups, " pick-ups on the ground");
  return {};
}

// Copies positions and settings as they are at the call, so it belongs after the settle frames.
RawLevelSetup LevelScene::RawSetup() const {
  RawLevelSetup s;
  if (NavSystem* nav = world_->GetSystem<NavSystem>()) s.mesh = nav->navWorld().detourMesh();
  s.navOffset = NavReferenceOffset();
  if (auto* shot = bulletTemplate_ ? bulletTemplate_->GetComponent<SphereCollider>() : nullptr) s.shotRadius = shot->radius;
  if (bulletTemplate_) {
    s.shotSpeed = bulletTemplate_->speed;
    s.shotAcceleration = bulletTemplate_->incrementSpeed;
  }
  for (const Ref<EnemyBase>& e : enemies_) {
    // Enemies without an agent are skipped, so `bodies` can be shorter than the enemy load.
    if (!e || !e->refNavAgent || !e->refNavAgent->agent()) continue;
    RawLevelSetup::Body b;
    if (auto* box = e->GetComponent<BoxCollider>()) {
      b.box = true;
      b.size = box->size;
      b.center = box->center;
    } else if (auto* capsule = e->GetComponent<CapsuleCollider>()) {
      // A capsule is packed with its radius in x and height in y; `box` not being set tells the
      // two shapes apart.
      b.size = {capsule->radius, capsule->height, 0.f};
      b.center = capsule->center;
    }
    if (auto* body = e->GetComponent<Rigidbody>()) {
      b.mass = body->mass;
      b.drag = body->drag;
      b.angularDrag = body->angularDrag;
    }
    if (auto* c = dynamic_cast<EnemyCharacter*>(e.get())) {
      b.stoppingDistance = c->stoppingDistance;
      b.runSpeed = c->speed * EnemyCharacter::kBodySpeedFactor;
    } else if (auto* m = dynamic_cast<EnemyMech*>(e.get())) {
      b.stoppingDistance = m->stoppingDistance;
      b.runSpeed = m->speed;
    }
    b.position = e->transform().position();
    const NavMeshAgent& a = *e->refNavAgent->agent();
    b.agent.radius = a.radius;
    b.agent.height = a.height;
    b.agent.speed = a.speed;
    b.agent.acceleration = a.acceleration;
    // The agent's position is passed apart from the body's, as the two are separate and can
    // differ.
    b.agentStart = a.nextPosition();
    s.bodies.push_back(b);
  }
  for (BoxCollider* box : world_->FindObjectsOfType<BoxCollider>()) {
    // Keeps only enabled, solid boxes with no rigidbody; this leaves out the car, for one.
    if (box->isTrigger || box->attachedRigidbody() || !box->enabled()) continue;
    const Transform& t = box->transform();
    const Vector3 scale = t.lossyScale();
    // TransformPoint already scales the centre, but the size must be scaled by hand. fabs keeps it
    // positive on mirrored objects: size 2 at scale -3 becomes 6.
    s.statics.push_back({t.TransformPoint(box->center), t.rotation(),
                         {box->size.x * std::fabs(scale.x), box->size.y * std::fabs(scale.y), box->size.z * std::fabs(scale.z)}});
  }
  for (size_t i = 0; i < barrels_.size(); ++i) s.shots.push_back({barrels_[i]->position(), barrels_[i]->forward(), ranges_[i]});
  return s;
}

}  // namespace ih::bench
