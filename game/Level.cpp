/*
 * Runs a level: spawns its waves, keeps ground under the player and counts kills. Start checks the
 * data, builds the ground and starts one of two coroutines, with waves strictly in turn or
 * overlapping; a wave activates its groups, and each group spawns from a coroutine of its own. An
 * enemy is listed in its group, which tells when the group is finished, and in the level, for
 * targeting, the cap and ground wrapping; EnemyDead removes it from both. Waves and groups are
 * held by address, so attackWaves must not be resized while they run.
 */
#include "game/Level.h"

#include <algorithm>
#include <cmath>

#include "arcade/base/TransformExtensions.h"
#include "enemies/CollectableSpawner.h"
#include "enemies/EnemyBase.h"
#include "enemies/RefNavAgent.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/Instantiate.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/Lazy.h"
#include "ui/GameHud.h"
#include "vehicle/Health.h"
#include "vehicle/Vehicle.h"

namespace ih {

IH_RECORD(ColleactableSpawnPlan) {
  t.Field("collectableType", &ColleactableSpawnPlan::collectableType);
  t.Field("spawnCount", &ColleactableSpawnPlan::spawnCount);
  t.Field("killCount", &ColleactableSpawnPlan::killCount);
}

IH_RECORD(AttackWaveGroup) {
  t.Field("spawnPoint", &AttackWaveGroup::spawnPoint);
  t.Field("spawnPosY", &AttackWaveGroup::spawnPosY);
  t.Field("waitTime", &AttackWaveGroup::waitTime);
  t.Field("count", &AttackWaveGroup::count);
  t.Field("spawnAtOnce", &AttackWaveGroup::spawnAtOnce);
  t.Field("spawnWaitTime", &AttackWaveGroup::spawnWaitTime);
  t.Field("enemyTemplate", &AttackWaveGroup::enemyTemplate);
}

IH_RECORD(AttackWave) {
  t.Field("maxEnemyCount", &AttackWave::maxEnemyCount);
  t.Field("groups", &AttackWave::groups);
  t.Field("totalEnemy", &AttackWave::totalEnemy);
}

IH_COMPONENT(Level, Behaviour) {
  t.Field("continuousWaves", &Level::continuousWaves);
  t.Field("visual", &Level::visual);
  t.Field("navObstaclesRoot", &Level::navObstaclesRoot);
  t.Field("visualParent", &Level::visualParent);
  t.Field("randomPoints", &Level::randomPoints);
  t.Field("colleactableSpawnPlans", &Level::colleactableSpawnPlans);
  t.Field("attackWaves", &Level::attackWaves);
}

namespace {

bool ChasingOrLooking(const EnemyBase& e) { return e.state == EnemyState::Chase || e.state == EnemyState::Look; }

// Emptied entries are enemies destroyed without dying; nobody will report them, so waiting for them
// would hold a wave open for ever.
void DropGone(std::vector<Ref<EnemyBase>>& list) {
  list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<EnemyBase>& e) { return !e; }), list.end());
}

void RemoveEnemy(std::vector<Ref<EnemyBase>>& list, const EnemyBase* enemy) {
  auto it = std::find_if(list.begin(), list.end(), [enemy](const Ref<EnemyBase>& e) { return e.get() == enemy; });
  if (it != list.end()) list.erase(it);
}

Vector3 PlayerPosition() { return Lazy::playerVehicle ? Lazy::playerVehicle->transform().position() : Vector3::zero(); }

}  // namespace

// ---- collectable plans ---------------------------------------------------------------------------

void ColleactableSpawnPlan::Check(int _totalKillCount) {
  // The threshold is inclusive and the plan fires once: with killCount 10 it acts on the first
  // call that passes 10 or more.
  if (isSpawned || _totalKillCount < killCount) return;
  for (int i = 0; i < spawnCount; ++i)
    if (Collectable* c = CollectableSpawner::Spawn(collectableType)) c->Appear();
  isSpawned = true;
}

// ---- groups --------------------------------------------------------------------------------------

void AttackWaveGroup::Activate(Transform* parent) {
  allSpawned = false;
  auto* node = new GameObject("AttackWaveGroup");
  node->transform().SetParent(parent, false);
  refSceneObject = node;
  // The coroutine belongs to the level, not to the node, so stopping the level's coroutines stops
  // the spawning too. Without a level the group spawns nothing.
  if (Lazy::level) Lazy::level->StartCoroutine(SpawnCR());
}

// An authored spawnPoint wins; otherwise the result is a random point on a circle of kSpawnRadius
// around the player's current position. A negative spawnPosY asks for ground height: a ray goes
// down from the player's height at that spot, and if it hits nothing the negative value stays as
// the height.
Vector3 AttackWaveGroup::SpawnPoint() const {
  if (spawnPoint) return spawnPoint->position();
  Vector3 player = PlayerPosition();
  float angle = Random::Range(0.f, 360.f) * Mathf::Deg2Rad;
  Vector3 p{player.x + kSpawnRadius * std::cos(angle), spawnPosY, player.z + kSpawnRadius * std::sin(angle)};
  if (spawnPosY < 0.f) {
    RaycastHit hit;
    if (Physics::Raycast({p.x, player.y, p.z}, Vector3::down(), hit)) p.y = hit.point.y;
  }
  return p;
}

void AttackWaveGroup::RemoveFromActiveEnemies(EnemyBase* enemy) { RemoveEnemy(activeEnemies, enemy); }

bool AttackWaveGroup::HasEnemy(const EnemyBase* enemy) const {
  return std::any_of(activeEnemies.begin(), activeEnemies.end(),
                     [enemy](const Ref<EnemyBase>& e) { return e.get() == enemy; });
}

// Spawns `count` enemies in batches, then waits until all of them are gone. With count 5 and
// spawnAtOnce 2, `remaining` runs 3, 1, -1 and the batches are 2, 2 and 2 - 1 = 1. waitTime passes
// once before the first batch, spawnWaitTime between batches.
Routine AttackWaveGroup::SpawnCR() {
  co_await Wait::Seconds(waitTime);
  Level* level = Lazy::level.get();
  int remaining = count;
  bool last = false;
  while (!last) {
    remaining -= spawnAtOnce;
    last = remaining <= 0;
    int batch = spawnAtOnce + (last ? remaining : 0);
    Vector3 p = SpawnPoint();
    for (int k = 0; k < batch && enemyTemplate; ++k) {
      // Tested per enemy, not per batch, so a batch can pause halfway when the level is full. The
      // player may have moved during the wait, hence a new point for the rest.
      if (level && level->IsMaxEnemyReached()) {
        co_await Wait::While([level] { return level->IsMaxEnemyReached(); });
        p = SpawnPoint();
      }
      Transform* under = refSceneObject ? &refSceneObject->transform() : nullptr;
      EnemyBase* enemy = Instantiate(*enemyTemplate, p, Quaternion::identity(), under);
      // EnemyDead finds the group through this pointer; an enemy without it is ignored there and
      // does not count as a kill.
      enemy->onwerAttackWaveGroup = this;
      activeEnemies.emplace_back(enemy);
      if (level) level->enemies.emplace_back(enemy);
    }
    if (!last) co_await Wait::Seconds(spawnWaitTime);
  }
  allSpawned = true;
  // Entries leave the list through EnemyDead or, for enemies destroyed without it, through
  // DropGone. A group that spawned nothing finishes at the first end of frame.
  for (;;) {
    co_await Wait::EndOfFrame();
    DropGone(activeEnemies);
    if (activeEnemies.empty()) break;
  }
  allDead = true;
  if (refSceneObject) Destroy(refSceneObject.get());
}

// ---- waves ---------------------------------------------------------------------------------------

int AttackWave::GetTotalEnemyCount() const {
  int total = 0;
  for (const AttackWaveGroup& g : groups) total += g.count;
  return total;
}

void AttackWave::Activate(Transform* parent) {
  if (Lazy::level) Lazy::level->currentMaxEnemyCount = maxEnemyCount;
  auto* node = new GameObject("AttackWave");
  node->transform().SetParent(parent, false);
  refSceneObject = node;
  totalDeadEnemy = 0;
  for (AttackWaveGroup& g : groups) {
    totalEnemy += g.count;
    g.Activate(&node->transform());
  }
}

bool AttackWave::IsAlive() const {
  return std::any_of(groups.begin(), groups.end(), [](const AttackWaveGroup& g) { return g.IsAlive(); });
}

bool AttackWave::IsAllSpawned() const {
  return std::any_of(groups.begin(), groups.end(), [](const AttackWaveGroup& g) { return g.allSpawned; });
}

// ---- level ---------------------------------------------------------------------------------------

void Level::Awake() { Lazy::level = this; }

Vector3 Level::VerifiedPosition() const { return visualParent ? visualParent->position() : Vector3::zero(); }

void Level::Start() {
  // Has to come before the waves start: a spawnAtOnce of 0 would leave `remaining` unchanged in
  // SpawnCR, and a group with enemies to spawn would never reach its last batch.
  ValidateWaves();
  BuildObstacles();
  BuildTiles();
  StartCoroutine(continuousWaves ? StartContinuousWaves() : StartWaves());
}

void Level::ValidateWaves() {
  for (size_t w = 0; w < attackWaves.size(); ++w) {
    for (size_t g = 0; g < attackWaves[w].groups.size(); ++g) {
      AttackWaveGroup& group = attackWaves[w].groups[g];
      std::string where = Str(gameObject().name(), ": attackWaves[", w, "].groups[", g, "].");
      if (group.spawnAtOnce < 1) {
        Log::Error(Str(where, "spawnAtOnce is ", group.spawnAtOnce, "; spawning one at a time"));
        group.spawnAtOnce = 1;
      }
      if (group.count > 0 && !group.enemyTemplate)
        Log::Error(Str(where, "enemyTemplate is not set; the group spawns nothing"));
    }
  }
}

void Level::BuildObstacles() {
  for (NavObstacleGenerator* g : GetComponentsInChildren<NavObstacleGenerator>()) {
    if (navObstaclesRoot) g->transform().SetParent(navObstaclesRoot.get(), true);
    g->Generate();
  }
}

// Surrounds `visual` with eight copies to make a 3 by 3 field; for a ground 50 wide the columns
// sit at x -50, 0 and 50. mapBounds.size becomes the scaled tile size, the unit for all wrapping.
// It is stored even when it has no extent, which is how Update knows to leave the ground alone.
void Level::BuildTiles() {
  if (!visual) return;
  visualParent = visual->parent();
  mapBounds = TransformExtensions::GetLocalBoundsForObject(*visual);
  Vector3 size = Vector3::Scale(mapBounds.size, visual->localScale());
  mapBounds.size = size;
  if (size.x <= 0.f || size.z <= 0.f) {
    Log::Error(Str(gameObject().name(), ": the visual '", visual->gameObject().name(),
                   "' has no ground extent; the ground will not follow the player"));
    return;
  }
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j) {
      if (i == 0 && j == 0) continue;
      Instantiate(visual->gameObject(), {size.x * float(i), 0.f, size.z * float(j)}, Quaternion::identity(),
                  visualParent.get());
    }
}

// Cells are centred on multiples of the width and mirror each other around zero. With width 10,
// coordinate 4 gives floor(9 / 10) = 0, 5 gives floor(10 / 10) = 1 and -5 gives -1.
int Level::CellIndex(float coordinate, float width) {
  float sign = coordinate >= 0.f ? 1.f : -1.f;
  return static_cast<int>(sign * std::floor(std::fabs(coordinate + sign * width / 2.f) / width));
}

// The ground field jumps by whole tiles when the player enters another cell, so the player is over
// its middle tile again. x and z are handled apart, so a diagonal crossing repositions the agents
// twice. Enemies are wrapped every frame, not just on a crossing.
void Level::Update() {
  DropGone(enemies);
  if (!visual || !Lazy::playerVehicle) return;
  Vector3 w = mapBounds.size;
  if (w.x <= 0.f || w.z <= 0.f) return;
  Vector3 p = PlayerPosition();
  int gx = CellIndex(p.x, w.x);
  if (gx != currentGX) {
    currentGX = gx;
    if (visualParent) {
      Vector3 at = visualParent->position();
      visualParent->set_position({w.x * float(gx), at.y, at.z});
    }
    RepositionEnemies();
  }
  int gz = CellIndex(p.z, w.z);
  if (gz != currentGZ) {
    currentGZ = gz;
    if (visualParent) {
      Vector3 at = visualParent->position();
      visualParent->set_position({at.x, at.y, w.z * float(gz)});
    }
    RepositionEnemies();
  }
  // By index: a carried enemy may not change the list, but a log line may run anything.
  for (size_t i = 0; i < enemies.size(); ++i)
    if (enemies[i]) RepositionTransform(enemies[i].get());
}

void Level::RepositionEnemies() {
  for (const Ref<EnemyBase>& e : enemies)
    if (e && e->refNavAgent) e->refNavAgent->Reposition(e->transform().position());
}

// Moves an enemy that is more than half a tile from the player by one full tile towards the other
// side, each axis on its own. With tiles 100 wide and the player at x 60, an enemy at 5 is below
// 60 - 50 = 10 and goes to 105: 55 behind becomes 45 ahead. One call shifts an axis by one tile at
// most.
void Level::RepositionTransform(EnemyBase* _enemy) {
  if (!_enemy) return;
  Vector3 w = mapBounds.size;
  Vector3 player = PlayerPosition();
  Transform& t = _enemy->transform();
  Vector3 pos = t.position();
  Vector3 shift;
  if (pos.x > player.x + w.x / 2.f)
    shift.x = -w.x;
  else if (pos.x < player.x - w.x / 2.f)
    shift.x = w.x;
  if (pos.z > player.z + w.z / 2.f)
    shift.z = -w.z;
  else if (pos.z < player.z - w.z / 2.f)
    shift.z = w.z;
  if (shift.x != 0.f || shift.z != 0.f) {
    pos += shift;
    t.set_position(pos);
    if (_enemy->refNavAgent) _enemy->refNavAgent->Reposition(pos);
  }
  // Works on the shifted `pos`, so lifting a fallen enemy does not undo a wrap made just above.
  if (pos.y < kFallHeight) {
    Log::Info("FALLIN DOWN");
    t.set_position({pos.x, kFallResetHeight, pos.z});
  }
}

void Level::HealPlayerToFull() {
  Vehicle* vehicle = Lazy::playerVehicle.get();
  Health* health = vehicle ? vehicle->health() : nullptr;
  if (health) vehicle->Heal(health->fullEnergy - health->currentEnergy);
}

void Level::SetWaveProgress(float fill) {
  if (Lazy::gameHud && Lazy::gameHud->waveProgressImage) Lazy::gameHud->waveProgressImage->fillAmount = fill;
}

// Plays the waves strictly in turn: each begins with a delay and a full heal, and the next waits
// until no group of the current one is alive. The index is tested before the delay, so passing the
// last wave, or having none at all, wins at once.
Routine Level::StartWaves() {
  Text* title = Lazy::gameHud ? Lazy::gameHud->waveTitle.get() : nullptr;
  if (title) title->set_text("INCOMING");
  for (size_t i = 0;; ++i) {
    if (i >= attackWaves.size()) {
      if (Lazy::gameHud) Lazy::gameHud->GameOver(true);
      co_return;
    }
    co_await Wait::Seconds(kWaveStartDelay);
    HealPlayerToFull();
    currentAttackWaveIndex = static_cast<int>(i);
    currentAttackWave = &attackWaves[i];
    currentAttackWave->Activate(&transform());
    Log::Info(Str("wave ", i + 1, " of ", attackWaves.size(), ": ", currentAttackWave->totalEnemy, " enemies"));
    title = Lazy::gameHud ? Lazy::gameHud->waveTitle.get() : nullptr;
    if (title) {
      title->set_text(Str("WAVE ", i + 1));
      Transform* banner = &title->transform();
      // The title grows to 2.5 times its size in 0.3 seconds, holds for 2 and shrinks back over 1.
      Tweens::Scale(banner, Vector3::one() * 2.5f, 0.3f).SetEase(Ease::OutBack).OnComplete([banner] {
        Tweens::Scale(banner, Vector3::one(), 1.f).SetDelay(2.f);
      });
    }
    SetWaveProgress(0.f);
    while (currentAttackWave->IsAlive()) co_await Wait::Seconds(kWaveCheckInterval);
    if (currentAttackWave->refSceneObject) Destroy(currentAttackWave->refSceneObject.get());
  }
}

// Progress spans the whole level here, so the group counts are summed before anything spawns:
// waves of 10 and 15 make 25, and 5 kills fill the bar to 0.2. The player is healed once, at the
// start, and a new wave does not wait for earlier enemies to die.
Routine Level::StartContinuousWaves() {
  allEnemyCount = 0;
  for (const AttackWave& w : attackWaves) allEnemyCount += w.GetTotalEnemyCount();
  allEnemyDead = 0;
  HealPlayerToFull();
  if (Lazy::gameHud && Lazy::gameHud->waveTitle) Lazy::gameHud->waveTitle->gameObject().SetActive(false);
  SetWaveProgress(0.f);
  for (size_t i = 0; i < attackWaves.size(); ++i) {
    co_await Wait::Seconds(kWaveStartDelay);
    currentAttackWaveIndex = static_cast<int>(i);
    currentAttackWave = &attackWaves[i];
    currentAttackWave->Activate(&transform());
    Log::Info(Str("wave ", i + 1, " of ", attackWaves.size(), ": ", currentAttackWave->totalEnemy, " enemies"));
    while (!currentAttackWave->IsAllSpawned()) co_await Wait::Seconds(kWaveCheckInterval);
  }
  for (;;) {
    co_await Wait::Seconds(kWaveCheckInterval);
    DropGone(enemies);
    if (enemies.empty()) break;
  }
  if (Lazy::gameHud) Lazy::gameHud->GameOver(true);
}

// Both limits are exclusive: with _farFrom 5 and range 20, enemies at 4, 9 and 20 leave only the
// one at 9. Null when none qualifies.
Transform* Level::GetClosestEnemyTransfom(Vector3 _pos, float _farFrom, float range, bool _onlyChaseOrLook) {
  Transform* best = nullptr;
  float bestDistance = Mathf::Infinity;
  for (const Ref<EnemyBase>& e : enemies) {
    if (!e || (_onlyChaseOrLook && !ChasingOrLooking(*e))) continue;
    float d = Vector3::Distance(_pos, e->transform().position());
    // Strictly nearer only, so of equal distances the earlier enemy wins.
    if (_farFrom < d && d < range && d < bestDistance) {
      bestDistance = d;
      best = &e->transform();
    }
  }
  return best;
}

Transform* Level::GetMostPowerfullEnemyTransfom() {
  Transform* best = nullptr;
  float lowest = Mathf::Infinity;
  for (const Ref<EnemyBase>& e : enemies) {
    if (!e || !ChasingOrLooking(*e) || !e->health) continue;
    if (!best || e->health->currentEnergy < lowest) {
      lowest = e->health->currentEnergy;
      best = &e->transform();
    }
  }
  return best;
}

// Compares addresses only, so an enemy's group pointer is not followed unless it matches an entry
// of attackWaves.
AttackWaveGroup* Level::FindGroup(const AttackWaveGroup* group) {
  if (!group) return nullptr;
  for (AttackWave& w : attackWaves)
    for (AttackWaveGroup& g : w.groups)
      if (&g == group) return &g;
  return nullptr;
}

void Level::EnemyDead(EnemyBase* _enemyBase) {
  if (!_enemyBase) return;
  AttackWaveGroup* group = FindGroup(_enemyBase->onwerAttackWaveGroup);
  // The group must still list the enemy, so a second report of the same death stops here and
  // cannot push the progress further.
  if (!group || !group->HasEnemy(_enemyBase)) return;
  group->RemoveFromActiveEnemies(_enemyBase);
  RemoveEnemy(enemies, _enemyBase);
  if (continuousWaves) {
    ++allEnemyDead;
    SetWaveProgress(allEnemyCount > 0 ? float(allEnemyDead) / float(allEnemyCount) : 1.f);
  } else if (currentAttackWave) {
    ++currentAttackWave->totalDeadEnemy;
    int total = currentAttackWave->totalEnemy;
    SetWaveProgress(total > 0 ? float(currentAttackWave->totalDeadEnemy) / float(total) : 1.f);
  }
  for (ColleactableSpawnPlan& plan : colleactableSpawnPlans) plan.Check(allEnemyDead);
}

// -1 means no cap. Emptied entries are left out because Update may not have dropped them yet. A
// cap of 10 is reached with 10 living enemies; a cap of 0 is reached even by an empty list.
bool Level::IsMaxEnemyReached() const {
  if (currentMaxEnemyCount == -1) return false;
  auto living = std::count_if(enemies.begin(), enemies.end(), [](const Ref<EnemyBase>& e) { return bool(e); });
  return living >= currentMaxEnemyCount;
}

Transform* Level::GetClosestRandomPoint(Vector3 _pos) const { return TransformExtensions::GetClosestObject(randomPoints, _pos); }

}  // namespace ih
