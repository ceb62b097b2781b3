#pragma once
// A level template's root component. It runs the attack waves, keeps the living enemies, answers the
// weapons' targeting queries, decides the win, grants collectables by kill count and makes the ground
// endless: the map tile is laid out 3 x 3 around the player and follows it from cell to cell, and
// enemies left more than half a map behind are carried over to the player's side.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Bounds.h"
#include "engine/math/Vector.h"
#include "engine/routine/Routine.h"
#include "enemies/Collectable.h"

namespace ih {

class EnemyBase;

// Collectables granted once the level's kill count reaches `killCount`.
struct ColleactableSpawnPlan {
  CollectableType collectableType = CollectableType::None;
  int spawnCount = 1;
  int killCount = 0;

  void Check(int _totalKillCount);
  bool spawned() const { return isSpawned; }

 private:
  bool isSpawned = false;
};

struct AttackWaveGroup {
  static constexpr float kSpawnRadius = 40.f;

  Ref<Transform> spawnPoint;  // optional: without it each batch draws a point around the player
  float spawnPosY = 0.f;      // height of drawn points; negative: on the ground below
  float waitTime = 0.f;       // before the first batch
  int count = 0;
  int spawnAtOnce = 1;
  float spawnWaitTime = 0.f;  // between batches
  Ref<EnemyBase> enemyTemplate;
  Ref<GameObject> refSceneObject;  // made at activation; new enemies are spawned under it
  std::vector<Ref<EnemyBase>> activeEnemies;  // spawned and still alive
  bool allSpawned = false;

  bool IsAlive() const { return !allDead; }
  // Starts the spawn loop on the level, so stopping the level's routines stops it too.
  void Activate(Transform* parent);
  Vector3 SpawnPoint() const;
  void RemoveFromActiveEnemies(EnemyBase* enemy);
  bool HasEnemy(const EnemyBase* enemy) const;
  Routine SpawnCR();

 private:
  friend class Level;
  bool allDead = false;
};

struct AttackWave {
  int maxEnemyCount = -1;  // cap on living enemies while this wave runs; -1 = none
  std::vector<AttackWaveGroup> groups;
  int totalEnemy = 0;  // summed onto at activation
  int totalDeadEnemy = 0;
  Ref<GameObject> refSceneObject;

  int GetTotalEnemyCount() const;
  void Activate(Transform* parent);
  bool IsAlive() const;
  // True as soon as any one group has spawned everything, not only when all have.
  bool IsAllSpawned() const;
};

class Level : public Behaviour {
 public:
  static constexpr float kWaveStartDelay = 1.f;
  static constexpr float kWaveCheckInterval = 0.1f;
  static constexpr float kFallHeight = -5.f;
  static constexpr float kFallResetHeight = 5.f;

  bool continuousWaves = false;
  Ref<Transform> visual;            // the map's visual tile; optional
  Ref<Transform> navObstaclesRoot;  // optional
  Ref<Transform> visualParent;      // set at start to visual's parent
  std::vector<Ref<Transform>> randomPoints;  // roaming points for enemy cars
  std::vector<ColleactableSpawnPlan> colleactableSpawnPlans;
  std::vector<AttackWave> attackWaves;
  std::vector<Ref<EnemyBase>> enemies;  // spawned and not dead yet
  AttackWave* currentAttackWave = nullptr;
  int currentAttackWaveIndex = 0;
  int currentMaxEnemyCount = -1;  // -1 = no cap
  Bounds mapBounds;               // the tile's scaled bounds; its size is the ground grid's cell
  int currentGX = 0;
  int currentGZ = 0;
  int allEnemyCount = 0;  // continuous mode: all waves together
  int allEnemyDead = 0;   // continuous mode

  void Awake() override;
  // The offset of the ground grid; navigation proxies translate positions by it.
  virtual Vector3 VerifiedPosition() const;
  void Update() override;
  virtual void RepositionEnemies();
  virtual void RepositionTransform(EnemyBase* _enemy);
  // Obstacles, the 3 x 3 tiles, then the wave routine.
  void Start() override;
  virtual Routine StartWaves();
  virtual Routine StartContinuousWaves();
  // Nearest enemy with _farFrom < distance < range; with `_onlyChaseOrLook`, only those chasing or
  // looking. Null when none qualifies.
  virtual Transform* GetClosestEnemyTransfom(Vector3 _pos, float _farFrom, float range, bool _onlyChaseOrLook);
  // Despite the name, the chasing or looking enemy with the least energy left (homing missiles).
  virtual Transform* GetMostPowerfullEnemyTransfom();
  virtual void EnemyDead(EnemyBase* _enemyBase);
  virtual bool IsMaxEnemyReached() const;

  // The grid cell of a coordinate: the index of the cell whose centre, a multiple of `width`, is nearest.
  static int CellIndex(float coordinate, float width);
  // The group among this level's waves, or null when `group` is not one of them.
  AttackWaveGroup* FindGroup(const AttackWaveGroup* group);
  // The random point nearest to `_pos`; null without points.
  Transform* GetClosestRandomPoint(Vector3 _pos) const;

 private:
  void BuildObstacles();
  void BuildTiles();
  void ValidateWaves();
  void HealPlayerToFull();
  void SetWaveProgress(float fill);
};

}  // namespace ih
