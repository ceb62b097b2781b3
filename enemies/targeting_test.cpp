/*
 * Checks which target an enemy picks and what its death does to the level. The targeting tests
 * place a car and a headquarters around an enemy, then ask GetTarget directly or step frames to
 * watch attackTarget being refreshed. The death tests mostly let a level's wave spawn the enemy,
 * so that it belongs to a group, then hit its health and follow the report to the wave's count,
 * the drops and the flash. The game manager made in SetUp is the fallback target throughout.
 */
#include <gtest/gtest.h>

#include "enemies/testing/EnemyScene.h"
#include "enemies/testing/EnemyTest.h"
#include "engine/reflect/Instantiate.h"

namespace ih {
namespace {

using namespace enemytest;

class TargetingTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    // This is farther from the origin than the cars and headquarters placed below, so a result
    // naming the manager comes from the fallback and not from being closest.
    manager = Manager({0, 0, -50});
  }

  EnemyBase* Enemy(EnemyAttackType type, Vector3 at = {}) {
    auto* e = Node("Enemy", at)->AddComponent<EnemyBase>();
    e->attackType = type;
    return e;
  }

  // Walls and turrets are separate nodes, not children of the headquarters, so destroying the
  // headquarters leaves them in the world.
  HQ* Headquarters(Vector3 at, std::vector<Vector3> walls, std::vector<Vector3> turrets) {
    auto* hq = Node("HQ", at)->AddComponent<HQ>();
    int n = 0;
    for (Vector3 w : walls) hq->walls.emplace_back(&Node(("Wall" + std::to_string(n++)).c_str(), w)->transform());
    n = 0;
    for (Vector3 t : turrets)
      hq->turrets.emplace_back(&Node(("Turret" + std::to_string(n++)).c_str(), t)->transform());
    return hq;
  }

  // A null target reads as "none", which the routine test expects for a target that has just been
  // destroyed.
  static std::string NameOf(Transform* t) { return t ? t->gameObject().name() : "none"; }

  GameManager* manager = nullptr;
};

TEST_F(TargetingTest, EachAttackTypePicksItsClosestCandidateOrFallsBackToTheManager) {
  // With everything present, All takes the car at 6; without the car it takes the turret at 8.
  // PlayerAndHQ ignores walls and turrets, so without the car it goes for the headquarters at 12
  // although the turret is nearer. HQ names the manager's node even while a headquarters stands.
  struct Case {
    EnemyAttackType type;
    bool hq, player;
    const char* expected;
  } cases[] = {
      {EnemyAttackType::Player, true, true, "PlayerCar"},
      {EnemyAttackType::Walls, true, true, "Wall1"},
      {EnemyAttackType::Turrets, true, true, "Turret0"},
      {EnemyAttackType::All, true, true, "PlayerCar"},
      {EnemyAttackType::PlayerAndHQ, true, true, "PlayerCar"},
      {EnemyAttackType::HQ, true, true, "GameManager"},
      {EnemyAttackType::All, true, false, "Turret0"},
      {EnemyAttackType::PlayerAndHQ, true, false, "HQ"},
      {EnemyAttackType::Player, true, false, "GameManager"},
      {EnemyAttackType::Walls, false, true, "GameManager"},
      {EnemyAttackType::Turrets, false, true, "GameManager"},
      {EnemyAttackType::All, false, true, "PlayerCar"},
      {EnemyAttackType::PlayerAndHQ, false, false, "GameManager"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.type) << " hq " << c.hq << " player " << c.player);
    // Distances from the enemy at the origin: player 6, turret 8, walls 10 and 9, headquarters 12.
    GameObject* scene = Node("Scene");
    std::vector<GameObject*> made;
    if (c.player) made.push_back(&PlayerCar({6, 0, 0})->gameObject());
    // The turret is straight above the enemy. On the plane its distance would be 0 and it would
    // beat the car at 6, so the expected results also show that height counts.
    if (c.hq) made.push_back(&Headquarters({0, 0, 12}, {{10, 0, 0}, {0, 0, -9}}, {{0, 8, 0}})->gameObject());
    EnemyBase* enemy = Enemy(c.type);
    EXPECT_EQ(NameOf(enemy->GetTarget()), c.expected);
    // Each case must leave nothing behind, because a leftover car, wall or turret would be a
    // candidate in the next one. The walls and turrets are looked up by name since they do not go
    // with the headquarters.
    DestroyImmediate(&enemy->gameObject());
    for (GameObject* g : made) DestroyImmediate(g);
    for (const char* n : {"Wall0", "Wall1", "Turret0"})
      if (GameObject* g = world_->Find(n)) DestroyImmediate(g);
    DestroyImmediate(scene);
  }
}

TEST_F(TargetingTest, OfAWallAndTheCarAtTheSameDistanceTheWallWins) {
  // Car and wall are both exactly 6 away, so the order of preference alone decides.
  PlayerCar({0, 0, 6});
  Headquarters({0, 0, 30}, {{6, 0, 0}}, {});
  EXPECT_EQ(NameOf(Enemy(EnemyAttackType::All)->GetTarget()), "Wall0");
}

TEST_F(TargetingTest, OnEndlessGroundEveryoneGoesForTheCar) {
  PlayerCar({40, 0, 0});
  Headquarters({0, 0, 5}, {{1, 0, 0}}, {{2, 0, 0}});
  Level* level = EmptyLevel();
  // The visual parent is what changes the rule here: the car at 40 now wins over a wall at 1 and a
  // turret at 2.
  level->visualParent = &Node("Map")->transform();
  for (EnemyAttackType type : {EnemyAttackType::Turrets, EnemyAttackType::HQ, EnemyAttackType::Walls})
    EXPECT_EQ(NameOf(Enemy(type)->GetTarget()), "PlayerCar") << int(type);
}

TEST_F(TargetingTest, TheRoutineSetsATargetAtStartAndRefreshesItWithinAThirdOfASecond) {
  HQ* hq = Headquarters({0, 0, 30}, {{5, 0, 0}}, {});
  EnemyBase* enemy = Enemy(EnemyAttackType::Walls);
  Step();
  EXPECT_EQ(NameOf(enemy->attackTarget), "Wall0");
  // The last wall goes; the wall's own death (not built here) takes it off the list.
  DestroyImmediate(&hq->walls[0]->gameObject());
  hq->walls.clear();
  Step(17);  // 0.28 s: the next pass is due at 0.3 s
  // Between the loss of a target and the next pass attackTarget is null, so code reading it has to
  // allow for that.
  EXPECT_EQ(NameOf(enemy->attackTarget), "none");
  Step(2);
  EXPECT_EQ(NameOf(enemy->attackTarget), "GameManager");
  enemy->state = EnemyState::Dead;
  enemy->attackType = EnemyAttackType::Player;
  PlayerCar({1, 0, 1});
  Step(18);
  EXPECT_EQ(NameOf(enemy->attackTarget), "PlayerCar") << "the routine ignores the state";
}

// An enemy spawned by a level's group, started, with its health routed.
class DeathTest : public TargetingTest {
 protected:
  EnemyBase* Spawned(EnemyBase* templ) {
    level = EmptyLevel();
    Transform* point = &Node("SpawnPoint", {0, 0, 10})->transform();
    level->attackWaves.push_back(Wave({Group(templ, 1, 1, 0.f, 0.f, point)}));
    while (level->enemies.empty() && Time::time() < 3.f) Step();
    // One more frame lets the new enemy start up before a test hits it.
    Step();
    return level->enemies.empty() ? nullptr : level->enemies[0].get();
  }
  Level* level = nullptr;
};

TEST_F(DeathTest, TwoKillingHitsInAFrameReportAndDropOnce) {
  // The car stays 40 away from the spawn point, because coins flying to it would hang under the
  // car and escape CountActive.
  PlayerCar({0, 0, -30});
  MakeHud();
  CollectableSpawner* spawner = MakeSpawner();
  EnemyBase* enemy = Spawned(PlainEnemyTemplate(1.f, 3, 0));
  ASSERT_NE(enemy, nullptr);
  ASSERT_EQ(enemy->health.get(), enemy->GetComponent<Health>());
  enemy->health->Hit({0, 1, 0}, 5.f);
  // Either hit kills an enemy with 1 energy, and no frame passes between them. Counting both would
  // give two deaths and six coins.
  enemy->health->Hit({0, 1, 0}, 5.f);
  EXPECT_EQ(enemy->state, EnemyState::Dead);
  EXPECT_EQ(level->attackWaves[0].totalDeadEnemy, 1);
  EXPECT_TRUE(level->enemies.empty());
  EXPECT_EQ(CountActive(spawner, CollectableType::Gold), 3);
  EXPECT_EQ(CountActive(spawner, CollectableType::XP), 0);
  level->EnemyDead(enemy);
  EXPECT_EQ(level->attackWaves[0].totalDeadEnemy, 1) << "a late second report changes nothing";
}

TEST_F(DeathTest, AnEnemyNoGroupHoldsIsIgnoredByTheLevel) {
  Hud hud = MakeHud();
  level = EmptyLevel();
  level->attackWaves.push_back(Wave({}));
  AttackWaveGroup stray;
  // Made by hand and not through Spawned, so no group of the level knows this enemy.
  GameObject* g = Instantiate(PlainEnemyTemplate()->gameObject());
  auto* enemy = g->GetComponent<EnemyBase>();
  enemy->onwerAttackWaveGroup = &stray;  // not one of this level's groups
  level->enemies.emplace_back(enemy);
  // A marker value: if the level counted this death, it would write its own progress over it.
  hud.progress->fillAmount = 0.4f;
  level->EnemyDead(enemy);
  EXPECT_EQ(level->enemies.size(), 1u);
  EXPECT_FLOAT_EQ(hud.progress->fillAmount, 0.4f);
}

TEST_F(DeathTest, AnEnemyCarRoutesItsHitsToItsVehicleNotTheEnemyFlash) {
  struct Case {
    EnemyType type;
    bool flashes;
  } cases[] = {{EnemyType::Vehicle, false}, {EnemyType::Character, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    GameObject* t = Template("EnemyCar");
    auto* e = t->AddComponent<EnemyBase>();
    e->enemyType = c.type;
    e->attackType = EnemyAttackType::HQ;
    e->gold = e->xp = 0;
    t->AddComponent<Health>()->fullEnergy = 100.f;
    if (c.type == EnemyType::Vehicle) t->AddComponent<Vehicle>();
    AddCube(*TemplateChild(*t, "Paint"));
    EnemyBase* enemy = Spawned(e);
    ASSERT_NE(enemy, nullptr);
    Renderer* r = enemy->GetComponentInChildren<Renderer>();
    ASSERT_NE(r, nullptr);
    // The flash is recognised by pure white, so the paint must start as another colour.
    r->material()->color = Color{0.2f, 0.3f, 0.4f, 1.f};
    // The enemy survives this hit, 10 of 100, and the colour is read in the same frame, before a
    // flash could fade.
    enemy->health->Hit(Vector3::zero(), 10.f);
    EXPECT_EQ(r->material()->color == Color::white(), c.flashes);
    enemy->health->Hit(Vector3::zero(), 100.f);
    EXPECT_EQ(enemy->state, EnemyState::Dead) << "the vehicle's death reports the enemy's";
    Step();
    // The next case builds its own level, so this one has to go first.
    DestroyImmediate(&level->gameObject());
  }
}

}  // namespace
}  // namespace ih
