#include "game/Level.h"

#include "enemies/EnemyBase.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/Lazy.h"

namespace ih {

IH_COMPONENT(Level, Behaviour) {}

void ColleactableSpawnPlan::Check(int) {}
void AttackWaveGroup::Activate(Transform*) {}
Vector3 AttackWaveGroup::SpawnPoint() const { return {}; }
void AttackWaveGroup::RemoveFromActiveEnemies(EnemyBase*) {}
bool AttackWaveGroup::HasEnemy(const EnemyBase*) const { return false; }
Routine AttackWaveGroup::SpawnCR() { co_return; }
int AttackWave::GetTotalEnemyCount() const { return 0; }
void AttackWave::Activate(Transform*) {}
bool AttackWave::IsAlive() const { return false; }
bool AttackWave::IsAllSpawned() const { return false; }

void Level::Awake() { Lazy::level = this; }
Vector3 Level::VerifiedPosition() const { return visualParent ? visualParent->position() : Vector3{}; }
void Level::Update() {}
void Level::RepositionEnemies() {}
void Level::RepositionTransform(EnemyBase*) {}
void Level::Start() {}
Routine Level::StartWaves() { co_return; }
Routine Level::StartContinuousWaves() { co_return; }
Transform* Level::GetClosestEnemyTransfom(Vector3, float, float, bool) { return nullptr; }
Transform* Level::GetMostPowerfullEnemyTransfom() { return nullptr; }
void Level::EnemyDead(EnemyBase*) {}
bool Level::IsMaxEnemyReached() const { return false; }
int Level::CellIndex(float, float) { return 0; }
AttackWaveGroup* Level::FindGroup(const AttackWaveGroup*) { return nullptr; }
Transform* Level::GetClosestRandomPoint(Vector3) const { return nullptr; }
void Level::BuildObstacles() {}
void Level::BuildTiles() {}
void Level::ValidateWaves() {}
void Level::HealPlayerToFull() {}
void Level::SetWaveProgress(float) {}

}  // namespace ih
