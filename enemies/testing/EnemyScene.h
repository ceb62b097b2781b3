#pragma once
// Builders for the smallest scenes enemy, level and HUD tests need: enemy templates, the player's car,
// a level with waves, navigation proxies on a reference ground, the effect registry, the pick-up pools.
// Header-only so the game and HUD tests can use them too. Everything is made in the current world.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "enemies/CollectableSpawner.h"
#include "enemies/EnemyBase.h"
#include "enemies/HQ.h"
#include "enemies/NavAgentManager.h"
#include "enemies/RefNavAgent.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/GameManager.h"
#include "game/Lazy.h"
#include "game/Level.h"
#include "game/ParticleManager.h"
#include "ui/GameHud.h"
#include "vehicle/Health.h"
#include "vehicle/Vehicle.h"

namespace ih::enemytest {

inline GameObject* Node(const char* name, Vector3 at = {}, Transform* parent = nullptr) {
  auto* g = new GameObject(name);
  if (parent) g->transform().SetParent(parent, false);
  g->transform().set_position(at);
  return g;
}

// A template the world deletes when it goes.
inline GameObject* Template(const char* name) {
  GameObject* t = GameObject::CreateTemplate(name);
  World::Current().KeepTemplateForTest(t);
  return t;
}

// A child of a template, itself a template.
inline GameObject* TemplateChild(GameObject& parent, const char* name, Vector3 at = {}) {
  GameObject* c = GameObject::CreateTemplate(name);
  c->transform().SetParent(&parent.transform(), false);
  c->transform().set_localPosition(at);
  return c;
}

// One plain lit material for every test mesh (lives as long as the world).
inline Material* TestPaint() {
  const char* path = "materials/TestPaint";
  return dynamic_cast<Material*>(AssetStore::Current().LoadFromText(
      path, R"({"type": "Material", "shader": "Lit", "color": [0.6, 0.6, 0.6, 1]})", "TestPaint.json"));
}

inline void AddCube(GameObject& g, Vector3 size = {1, 1, 1}, bool skinned = false) {
  g.AddComponent<MeshFilter>()->mesh = "Cube";
  MeshRenderer* r = skinned ? g.AddComponent<SkinnedMeshRenderer>() : g.AddComponent<MeshRenderer>();
  r->sharedMaterials = {TestPaint()};
  g.transform().set_localScale(size);
}

// A plain enemy: a cube with health and no body, so only the level's and the base's rules act on it.
inline EnemyBase* PlainEnemyTemplate(float energy = 1.f, int gold = 0, int xp = 0) {
  GameObject* t = Template("Enemy");
  auto* e = t->AddComponent<EnemyBase>();
  e->gold = gold;
  e->xp = xp;
  e->attackType = EnemyAttackType::Player;
  t->AddComponent<Health>()->fullEnergy = energy;
  return e;
}

// The scene's game manager: without controls it makes no level and no vehicle; its node is the
// targeting fallback.
inline GameManager* Manager(Vector3 at = {}) {
  auto* g = Node("GameManager", at);
  return g->AddComponent<GameManager>();
}

// The player's car as far as enemies and the level see it: a kinematic box with health.
inline Vehicle* PlayerCar(Vector3 at = {}, float energy = 100.f) {
  auto* g = Node("PlayerCar", at);
  g->set_tag("Player");
  auto* body = g->AddComponent<Rigidbody>();
  body->isKinematic = true;
  g->AddComponent<BoxCollider>();
  g->AddComponent<Health>()->fullEnergy = energy;
  auto* v = g->AddComponent<Vehicle>();
  Lazy::playerVehicle = v;
  return v;
}

// A level without waves; tests add their own before the first frame.
inline Level* EmptyLevel(const char* name = "TestLevel") { return Node(name)->AddComponent<Level>(); }

inline AttackWaveGroup Group(EnemyBase* enemy, int count, int spawnAtOnce, float waitTime = 0.f,
                             float spawnWaitTime = 0.f, Transform* spawnPoint = nullptr) {
  AttackWaveGroup g;
  g.enemyTemplate = enemy;
  g.count = count;
  g.spawnAtOnce = spawnAtOnce;
  g.waitTime = waitTime;
  g.spawnWaitTime = spawnWaitTime;
  g.spawnPoint = spawnPoint;
  return g;
}

inline AttackWave Wave(std::vector<AttackWaveGroup> groups, int maxEnemyCount = -1) {
  AttackWave w;
  w.groups = std::move(groups);
  w.maxEnemyCount = maxEnemyCount;
  return w;
}

// The HUD with the pieces the level writes to.
struct Hud {
  GameHud* hud = nullptr;
  Text* title = nullptr;
  Image* progress = nullptr;
};

inline Hud MakeHud() {
  Hud h;
  auto* root = Node("GameHud");
  auto* titleObject = Node("WaveTitle", {}, &root->transform());
  titleObject->ReplaceTransform<RectTransform>();
  h.title = titleObject->AddComponent<Text>();
  auto* barObject = Node("WaveProgress", {}, &root->transform());
  barObject->ReplaceTransform<RectTransform>();
  h.progress = barObject->AddComponent<Image>();
  h.hud = root->AddComponent<GameHud>();
  h.hud->waveTitle = h.title;
  h.hud->waveProgressImage = h.progress;
  return h;
}

// Navigation proxies on a flat reference ground of `size` at height `R`.
struct Nav {
  NavAgentManager* manager = nullptr;
  GameObject* agentTemplate = nullptr;
  GameObject* obstacleTemplate = nullptr;
};

inline Nav MakeNav(float R, float size = 120.f, float cellSize = 0.5f) {
  Nav n;
  auto* reference = Node("ReferenceGround", {0, R, 0});
  auto* ground = Node("Ground", {0, R - 0.5f, 0}, &reference->transform());
  ground->AddComponent<BoxCollider>()->size = {size, 1.f, size};
  ground->set_layer(Layers::IgnoreRaycast);
  auto* surface = reference->AddComponent<NavMeshSurface>();
  surface->useGeometry = NavMeshCollectGeometry::PhysicsColliders;
  surface->agentRadius = 0.5f;
  surface->cellSize = cellSize;

  n.agentTemplate = Template("RefNavAgent");
  auto* agent = n.agentTemplate->AddComponent<NavMeshAgent>();
  agent->acceleration = 40.f;
  agent->angularSpeed = 720.f;
  agent->obstacleAvoidanceType = ObstacleAvoidanceType::NoObstacleAvoidance;
  n.agentTemplate->AddComponent<RefNavAgent>();
  n.obstacleTemplate = Template("RefNavObstacle");
  auto* obstacle = n.obstacleTemplate->AddComponent<NavMeshObstacle>();
  obstacle->carveOnlyStationary = false;
  n.obstacleTemplate->AddComponent<RefNavObstacle>()->obstacle = obstacle;

  auto* m = Node("NavAgentManager");
  auto* agentsRoot = Node("AgentsRoot", {0, R, 0}, &m->transform());
  auto* obstaclesRoot = Node("ObstaclesRoot", {}, &m->transform());
  n.manager = m->AddComponent<NavAgentManager>();
  n.manager->agentsRoot = &agentsRoot->transform();
  n.manager->obstaclessRoot = &obstaclesRoot->transform();
  n.manager->refNavAgentTemplate = n.agentTemplate->GetComponent<RefNavAgent>();
  n.manager->refNavObstacleTemplate = n.obstacleTemplate->GetComponent<RefNavObstacle>();
  return n;
}

// The effect registry with a plain marker object per effect type.
inline ParticleManager* MakeEffects() {
  auto* pm = Node("ParticleManager")->AddComponent<ParticleManager>();
  for (const char* name : {"BloodExplosion", "SmallExplosion", "MediumExplosion", "BigExplosion"})
    pm->particleTemplates.emplace_back(Template(name));
  return pm;
}

// Pools for the kinds enemies drop and plans grant.
inline CollectableSpawner* MakeSpawner(int poolMaxSize = 100) {
  auto* spawner = Node("CollectableSpawner")->AddComponent<CollectableSpawner>();
  auto add = [&](CollectableType type, bool repair) {
    GameObject* t = Template(repair ? "RepairKit" : "Coin");
    Collectable* c = repair ? t->AddComponent<RepairCollectable>() : t->AddComponent<Collectable>();
    c->collectableType = type;
    CollectableSpawner::CollectableDefinition d;
    d.type = type;
    d.collectableTemplate = c;
    d.poolMaxSize = poolMaxSize;
    spawner->definition.push_back(d);
  };
  add(CollectableType::Gold, false);
  add(CollectableType::XP, false);
  add(CollectableType::Repair, true);
  return spawner;
}

// Active collectables of a kind under the spawner (flying ones hang under the car instead).
inline int CountActive(CollectableSpawner* spawner, CollectableType type) {
  int n = 0;
  for (Collectable* c : spawner->GetComponentsInChildren<Collectable>())
    if (c->collectableType == type) ++n;
  return n;
}

// The test helper that kills enemies: a lethal hit on every living enemy's health.
inline int KillEnemies(Level& level, int limit = 1 << 30) {
  std::vector<Ref<EnemyBase>> living = level.enemies;
  int killed = 0;
  for (const Ref<EnemyBase>& e : living) {
    if (killed >= limit) break;
    if (!e || e->state == EnemyState::Dead) continue;
    if (Health* h = e->GetComponent<Health>()) {
      h->Hit(Vector3::zero(), h->currentEnergy + 1000.f);
      ++killed;
    }
  }
  return killed;
}

}  // namespace ih::enemytest
