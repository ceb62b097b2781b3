/*
 * Runs levels built in code through their attack waves and checks spawning, the cap on living
 * enemies, the banner, the progress bar, collectable plans and the win. A test fills attackWaves
 * before the first Step, lets simulated time pass with the stepping helpers, and kills enemies to
 * move the level on. A win is recognised by unlockedLevel reaching 1. Other tests skip the waves:
 * they put enemies straight into the level's list to check the ground that moves along with the
 * player, and the searches for a target.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "arcade/base/VectorExtensions.h"
#include "enemies/testing/EnemyScene.h"
#include "engine/reflect/Instantiate.h"
#include "game/CurrentGame.h"
#include "game/testing/GameTest.h"

namespace ih {
namespace {

using namespace enemytest;

// The manager and the player's car exist before a test makes its level, because levels measure
// spawn points from the car, heal it and follow it.
class LevelTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Manager();
    car = PlayerCar();
  }

  float Now() const { return Time::time(); }
  // Counts 60 frames to the second. It rounds because a product can land just under a whole
  // number: 1.05 s should be 63 frames, and cutting off the fraction could give 62.
  void StepSeconds(float seconds) { Step(int(std::lround(seconds * 60.f))); }
  // Tests the condition before each frame, so one that already holds costs no time, and once more
  // after the last frame. It returns false when the time runs out.
  bool StepUntil(const std::function<bool()>& done, float maxSeconds) {
    for (int i = 0; i < int(maxSeconds * 60.f); ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }
  // Spawned enemies route their health on their first frame, so a kill waits for that.
  bool SpawnedAndStarted(const Level& level, int n, float maxSeconds = 3.f) {
    bool ok = StepUntil([&] { return Living(level) == n; }, maxSeconds);
    // The extra frame is the enemies' first. It runs even if the count was not reached, and the
    // result still tells the caller about that.
    Step();
    return ok;
  }
  // A Ref to a destroyed enemy tests as false, so entries that stay in the list after a death are
  // not counted. enemies.size() would include them.
  int Living(const Level& level) const {
    int n = 0;
    for (const Ref<EnemyBase>& e : level.enemies) n += e ? 1 : 0;
    return n;
  }

  Vehicle* car = nullptr;
};

TEST_F(LevelTest, AGroupSpawnsInBatchesWithItsWaitBetweenThem) {
  Level* level = EmptyLevel();
  Transform* point = &Node("SpawnPoint", {10, 0, 10})->transform();
  // Seven enemies, three at a time, no delay at the start and two seconds between batches, which
  // makes batches of 3, 3 and 1.
  level->attackWaves.push_back(Wave({Group(PlainEnemyTemplate(), 7, 3, 0.f, 2.f, point)}));

  std::vector<int> batches;
  std::vector<float> times;
  int seen = 0;
  // The condition doubles as a sampler: it runs once a frame and records how much the list grew
  // and when. Enemies that appear in the same frame therefore count as one batch.
  ASSERT_TRUE(StepUntil([&] {
    int n = int(level->enemies.size());
    if (n != seen) {
      batches.push_back(n - seen);
      times.push_back(Now());
      seen = n;
    }
    return level->attackWaves[0].groups[0].allSpawned;
  }, 10.f));
  EXPECT_EQ(batches, (std::vector<int>{3, 3, 1}));
  ASSERT_EQ(times.size(), 3u);
  // The tolerance of 0.05 s is three frames.
  EXPECT_NEAR(times[1] - times[0], 2.f, 0.05f);
  EXPECT_NEAR(times[2] - times[1], 2.f, 0.05f);
  for (const Ref<EnemyBase>& e : level->enemies) {
    // Enemies hold the address of their group inside the level's vectors. Adding waves once
    // enemies exist could move the groups and leave those pointers dangling.
    EXPECT_EQ(e->onwerAttackWaveGroup, &level->attackWaves[0].groups[0]);
    EXPECT_EQ(e->transform().parent(), &level->attackWaves[0].groups[0].refSceneObject->transform());
    EXPECT_EQ(e->transform().position(), Vector3(10, 0, 10));
  }
}

TEST_F(LevelTest, TheCapHoldsAGroupUntilADeathThenTheNextEnemyComesAtANewPoint) {
  Level* level = EmptyLevel();
  // No spawn point is given, so the level draws one at a distance of 40 from the car. The group
  // wants all seven at once, but the wave's cap is 5.
  AttackWaveGroup group = Group(PlainEnemyTemplate(), 7, 7);
  group.spawnPosY = 0.f;
  level->attackWaves.push_back(Wave({group}, 5));

  // The wave begins after one second, so two seconds leave time for it to spawn up to the cap.
  StepSeconds(2.f);
  ASSERT_EQ(Living(*level), 5);
  EXPECT_FALSE(level->attackWaves[0].groups[0].allSpawned);
  Vector3 first = level->enemies[0]->transform().position();
  for (const Ref<EnemyBase>& e : level->enemies) EXPECT_EQ(e->transform().position(), first);
  EXPECT_NEAR(VectorExtensions::DistanceXZ(first, car->transform().position()), 40.f, 1e-3f);

  StepSeconds(1.f);
  EXPECT_EQ(Living(*level), 5) << "held while the cap is reached";
  // One death frees one place, so the sixth enemy appears and the living count returns to 5.
  ASSERT_EQ(KillEnemies(*level, 1), 1);
  ASSERT_TRUE(StepUntil([&] { return Living(*level) == 5; }, 1.f));
  // New enemies are added at the end of the list, so back() is the one that just arrived.
  Vector3 next = level->enemies.back()->transform().position();
  EXPECT_NE(next, first) << "a new point is drawn after the wait";
  EXPECT_NEAR(VectorExtensions::DistanceXZ(next, car->transform().position()), 40.f, 1e-3f);
  StepSeconds(1.f);
  EXPECT_EQ(Living(*level), 5);
  EXPECT_FALSE(level->attackWaves[0].groups[0].allSpawned) << "the seventh still waits";
}

TEST_F(LevelTest, NumberedWavesTitleHealAndWinRightAfterTheLastDeath) {
  Hud hud = MakeHud();
  Level* level = EmptyLevel();
  Transform* point = &Node("SpawnPoint", {0, 0, 20})->transform();
  for (int i = 0; i < 3; ++i) level->attackWaves.push_back(Wave({Group(PlainEnemyTemplate(), 2, 2, 0.f, 0.f, point)}));
  Health* health = car->health();
  ASSERT_NE(health, nullptr);

  Step();
  EXPECT_EQ(hud.title->text(), "INCOMING");
  // Zero stands for the start of the level, so the one-second wait before the first wave is
  // measured in the same way as the wait after a wave's last death.
  float killedAt = 0.f;
  for (int wave = 1; wave <= 3; ++wave) {
    SCOPED_TRACE(wave);
    // Lowered before each wave, so the full 100 below must come from the heal at that wave's
    // start.
    health->currentEnergy = 40.f;
    std::string title = "WAVE " + std::to_string(wave);
    ASSERT_TRUE(StepUntil([&] { return hud.title->text() == title; }, 3.f));
    float startedAt = Now();
    // Later waves get a wider tolerance because the level notices the last death at a check about
    // every 0.1 s, and the one-second wait begins from there.
    EXPECT_NEAR(startedAt - killedAt, 1.f, wave == 1 ? 0.05f : 0.15f);
    EXPECT_FLOAT_EQ(health->currentEnergy, 100.f) << "healed at the wave start";
    EXPECT_FLOAT_EQ(hud.progress->fillAmount, 0.f);
    // The title grows to 2.5 times its size in 0.3 s.
    StepSeconds(0.3f);
    EXPECT_NEAR(hud.title->transform().localScale().x, 2.5f, 0.05f);
    ASSERT_TRUE(SpawnedAndStarted(*level, 2, 1.f));
    EXPECT_EQ(level->currentAttackWaveIndex, wave - 1);
    ASSERT_EQ(KillEnemies(*level), 2);
    killedAt = Now();
    // No frame runs between the kill and this check, so the bar is updated by the death itself.
    EXPECT_FLOAT_EQ(hud.progress->fillAmount, 1.f);
  }
  ASSERT_TRUE(StepUntil([] { return CurrentGame::unlockedLevel() == 1; }, 2.f));
  EXPECT_LE(Now() - killedAt, 0.1f + 2.f / 60.f) << "the win comes at the first check, without another second";
  EXPECT_TRUE(log_->Contains("level 1: won"));
}

TEST_F(LevelTest, TheBannerShrinksBackAfterItsPause) {
  Hud hud = MakeHud();
  Level* level = EmptyLevel();
  level->attackWaves.push_back(Wave({Group(PlainEnemyTemplate(), 1, 1)}));
  ASSERT_TRUE(StepUntil([&] { return hud.title->text() == "WAVE 1"; }, 2.f));
  // Growing takes 0.3 s and the hold 2 s, so this is the last moment at full size. The 1.05 s that
  // follow cover the shrinking with a little to spare.
  StepSeconds(0.3f + 2.f);
  EXPECT_NEAR(hud.title->transform().localScale().x, 2.5f, 0.05f) << "held for 2 s after growing";
  StepSeconds(1.05f);
  EXPECT_NEAR(hud.title->transform().localScale().x, 1.f, 1e-3f);
}

TEST_F(LevelTest, TheThirdOfTwelveDeathsFillsAQuarterOfTheBar) {
  Hud hud = MakeHud();
  Level* level = EmptyLevel();
  level->attackWaves.push_back(Wave({Group(PlainEnemyTemplate(), 12, 12)}));
  // A leftover value from before the wave, so the 0 expected after spawning shows that the wave
  // start resets the bar. Three of twelve deaths then give 3 / 12 = 0.25.
  hud.progress->fillAmount = 0.7f;
  ASSERT_TRUE(SpawnedAndStarted(*level, 12));
  EXPECT_FLOAT_EQ(hud.progress->fillAmount, 0.f);
  EXPECT_EQ(level->attackWaves[0].totalEnemy, 12);
  KillEnemies(*level, 3);
  EXPECT_FLOAT_EQ(hud.progress->fillAmount, 0.25f);
  EXPECT_EQ(level->attackWaves[0].totalDeadEnemy, 3);
}

TEST_F(LevelTest, AnEmptyGroupIsSpawnedAndDeadAtOnceAndItsWaveEnds) {
  MakeHud();
  Level* level = EmptyLevel();
  level->attackWaves.push_back(Wave({Group(PlainEnemyTemplate(), 0, 3, 0.5f)}));
  ASSERT_TRUE(StepUntil([] { return CurrentGame::unlockedLevel() == 1; }, 3.f));
  // One second before the wave, 0.5 s of group delay and up to 0.1 s until the next check add up
  // to about 1.6 s. With no enemy to kill, nothing else holds the wave.
  EXPECT_NEAR(Now(), 1.f + 0.5f + 0.1f, 0.1f);
}

TEST_F(LevelTest, ContinuousWavesFollowTheFirstFinishedGroupAndWinWhenNobodyIsLeft) {
  Hud hud = MakeHud();
  Level* level = EmptyLevel();
  level->continuousWaves = true;
  Transform* point = &Node("SpawnPoint", {0, 0, 20})->transform();
  EnemyBase* enemy = PlainEnemyTemplate();
  // Each wave has a quick group and one that would wait half a minute.
  for (int i = 0; i < 2; ++i)
    level->attackWaves.push_back(
        Wave({Group(enemy, 1, 1, 0.f, 0.f, point), Group(enemy, 1, 1, 30.f, 0.f, point)}));

  Step();
  EXPECT_FALSE(hud.title->gameObject().activeSelf()) << "no banner in this mode";
  // Two waves of two groups with one enemy each make 4. In this mode the bar is measured against
  // the whole level, not the current wave.
  EXPECT_EQ(level->allEnemyCount, 4);
  // The two living enemies come from the quick groups of the first and second wave. Both slow
  // groups still have most of their 30 s to wait.
  ASSERT_TRUE(StepUntil([&] { return level->currentAttackWaveIndex == 1 && Living(*level) == 2; }, 4.f));
  EXPECT_LT(Now(), 2.5f) << "the second wave did not wait for the slow group";
  Step();
  KillEnemies(*level);
  EXPECT_FLOAT_EQ(hud.progress->fillAmount, 0.5f);
  // The level is won although two of its four enemies have not appeared: once the last wave has
  // begun, having nobody alive is enough. That is why the death count stays at 2.
  ASSERT_TRUE(StepUntil([] { return CurrentGame::unlockedLevel() == 1; }, 1.f));
  EXPECT_EQ(level->allEnemyDead, 2);
}

TEST_F(LevelTest, TheGroundFollowsThePlayerCellByCellAndCarriesEnemiesOver) {
  // Positions are given in cells and multiplied by the cell size of 100. The index is the nearest
  // whole cell, on the negative side too: 60 belongs to cell 1, and -140 to cell -1.
  struct Case {
    float x;
    int cell;
  } cells[] = {{0.4f, 0}, {0.6f, 1}, {1.4f, 1}, {1.6f, 2}, {-1.4f, -1}, {-1.6f, -2}};
  for (const Case& c : cells) EXPECT_EQ(Level::CellIndex(c.x * 100.f, 100.f), c.cell) << c.x;

  MakeNav(-50.f, 500.f, 1.f);
  GameObject* map = Node("Map");
  GameObject* visual = Node("Visual", {}, &map->transform());
  AddCube(*Node("Ground", {0, -0.5f, 0}, &visual->transform()), {100, 1, 100});
  Level* level = EmptyLevel();
  map->transform().SetParent(&level->transform(), false);
  level->visual = &visual->transform();
  // 60 is nearer to 100 than to 0, so the first frame already moves the ground to cell 1.
  car->transform().set_position({60, 0, 0});
  GameObject* enemyObject = Instantiate(PlainEnemyTemplate()->gameObject(), {100, 0, 5}, Quaternion::identity());
  auto* enemy = enemyObject->GetComponent<EnemyBase>();
  // Added to the list by hand, since this level has no waves and moves the enemies it finds in its
  // list.
  level->enemies.emplace_back(enemy);
  Step();
  ASSERT_EQ(level->visualParent.get(), &map->transform());
  // The map starts with one child, the visual, and ends up with nine as the level surrounds it
  // with copies.
  EXPECT_EQ(map->transform().childCount(), 9);
  EXPECT_NEAR(level->mapBounds.size.x, 100.f, 1e-3f);
  EXPECT_NEAR(level->mapBounds.size.z, 100.f, 1e-3f);
  EXPECT_EQ(level->currentGX, 1);
  EXPECT_FLOAT_EQ(map->transform().position().x, 100.f);
  // The navigation data stays where it was built while the ground moves, so the agent sits at
  // world position minus map offset: 100 - 100 = 0.
  enemy->refNavAgent = NavAgentManager::GenerateAgent(enemy->transform().position());
  ASSERT_TRUE(enemy->refNavAgent);
  EXPECT_NEAR(enemy->refNavAgent->transform().position().x, 0.f, 1e-3f) << "made in the shifted frame";

  // 140 / 100 rounds to 1, so the cell stays the same. The enemy at 100 is 40 behind the car, less
  // than the half cell of 50.
  car->transform().set_position({140, 0, 0});
  Step();
  EXPECT_EQ(level->currentGX, 1);
  EXPECT_FLOAT_EQ(enemy->transform().position().x, 100.f) << "not yet half a cell behind";

  // 160 / 100 rounds to 2 and the map moves to 200. The enemy is now 60 behind, more than half a
  // cell, so it is carried one cell forward from 100 to 200.
  car->transform().set_position({160, 0, 0});
  Step();
  EXPECT_EQ(level->currentGX, 2);
  EXPECT_FLOAT_EQ(map->transform().position().x, 200.f);
  EXPECT_FLOAT_EQ(enemy->transform().position().x, 200.f) << "carried over to the player's side";
  EXPECT_NEAR(enemy->refNavAgent->transform().position().x, 0.f, 1e-3f);
  // Position() adds the map offset back: the agent's own x of 0 plus 200 matches the enemy, while
  // z keeps its 5.
  EXPECT_NEAR(enemy->refNavAgent->Position().x, 200.f, 1e-3f);
  EXPECT_NEAR(enemy->refNavAgent->Position().z, 5.f, 1e-3f);
  EXPECT_EQ(level->currentGZ, 0);
}

TEST_F(LevelTest, AnEnemyFallenThroughTheEndlessGroundIsPutBackAtHeightFive) {
  GameObject* visual = Node("Visual");
  AddCube(*Node("Ground", {0, -0.5f, 0}, &visual->transform()), {100, 1, 100});
  Level* level = EmptyLevel();
  visual->transform().SetParent(&Node("Map", {}, &level->transform())->transform(), false);
  level->visual = &visual->transform();
  GameObject* enemyObject = Instantiate(PlainEnemyTemplate()->gameObject(), {3, -6, 4}, Quaternion::identity());
  level->enemies.emplace_back(enemyObject->GetComponent<EnemyBase>());
  Step();
  // Only the height is replaced. x and z keep their values, so the enemy drops back in above the
  // spot where it fell.
  EXPECT_EQ(enemyObject->transform().position(), Vector3(3, 5, 4));
  EXPECT_EQ(log_->Count("FALLIN DOWN"), 1);
}

class LevelQueryTest : public LevelTest {
 protected:
  // Places an enemy with a chosen state and energy without running a wave. No frame is stepped, so
  // the health reference an enemy would set up in its first frame is assigned by hand.
  EnemyBase* Add(Level& level, Vector3 at, EnemyState state, float energy) {
    GameObject* g = Instantiate(PlainEnemyTemplate(100.f)->gameObject(), at, Quaternion::identity());
    auto* e = g->GetComponent<EnemyBase>();
    e->health = g->GetComponent<Health>();
    e->health->currentEnergy = energy;
    e->state = state;
    level.enemies.emplace_back(e);
    return e;
  }
};

TEST_F(LevelQueryTest, ClosestEnemyInsideTheRingAndTheWeakestForHomingMissiles) {
  Level* level = EmptyLevel();
  // All four stand on the x axis and the search starts from the origin, so x is the distance.
  EnemyBase* tooNear = Add(*level, {5, 0, 0}, EnemyState::Chase, 10);
  EnemyBase* idle = Add(*level, {8, 0, 0}, EnemyState::None, 5);
  EnemyBase* strong = Add(*level, {12, 0, 0}, EnemyState::Look, 50);
  EnemyBase* weak = Add(*level, {20, 0, 0}, EnemyState::Chase, 20);
  (void)tooNear;

  // From 6 to 30, the enemy at 5 is too near and the idle one at 8 counts only when the state
  // filter is off, which leaves 12 or 8. Starting at 12 leaves out the enemy standing exactly
  // there and finds the one at 20.
  struct Case {
    float farFrom, range;
    bool onlyChaseOrLook;
    EnemyBase* expected;
  } cases[] = {
      {6, 30, true, strong}, {6, 30, false, idle}, {0, 30, true, tooNear}, {12, 30, true, weak},
      {6, 12, true, nullptr},  // the ring is open at both ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.farFrom << ".." << c.range << " " << c.onlyChaseOrLook);
    Transform* got = level->GetClosestEnemyTransfom({}, c.farFrom, c.range, c.onlyChaseOrLook);
    EXPECT_EQ(got, c.expected ? &c.expected->transform() : nullptr);
  }
  // Despite its name, the method picks the lowest current energy among enemies in Chase or Look.
  // Here 10 beats 20 and 50.
  EXPECT_EQ(level->GetMostPowerfullEnemyTransfom(), &tooNear->transform());
  tooNear->state = EnemyState::Dead;
  EXPECT_EQ(level->GetMostPowerfullEnemyTransfom(), &weak->transform()) << "20 before 50; the idle 5 does not count";
  weak->state = EnemyState::Win;
  strong->state = EnemyState::None;
  // Dead, Win and None all rule an enemy out, so no candidate is left and the result is null.
  EXPECT_EQ(level->GetMostPowerfullEnemyTransfom(), nullptr);
}

TEST_F(LevelQueryTest, TheCapCountsLivingEnemies) {
  Level* level = EmptyLevel();
  EXPECT_FALSE(level->IsMaxEnemyReached());
  level->currentMaxEnemyCount = 2;
  Add(*level, {1, 0, 0}, EnemyState::Chase, 1);
  EXPECT_FALSE(level->IsMaxEnemyReached());
  EnemyBase* second = Add(*level, {2, 0, 0}, EnemyState::Chase, 1);
  EXPECT_TRUE(level->IsMaxEnemyReached());
  // Destroyed at once rather than with the next frame, so the count can be checked without
  // stepping.
  DestroyImmediate(&second->gameObject());
  EXPECT_FALSE(level->IsMaxEnemyReached()) << "a destroyed enemy is no longer living";
}

TEST_F(LevelTest, AKillCountPlanFiresOnceAtItsKill) {
  MakeHud();
  CollectableSpawner* spawner = MakeSpawner();
  Level* level = EmptyLevel();
  level->continuousWaves = true;
  ColleactableSpawnPlan plan;
  plan.collectableType = CollectableType::Repair;
  plan.killCount = 10;
  level->colleactableSpawnPlans.push_back(plan);
  level->attackWaves.push_back(Wave({Group(PlainEnemyTemplate(), 15, 15)}));
  ASSERT_TRUE(SpawnedAndStarted(*level, 15));

  // Nine kills stay one short of the plan's 10, and the tenth spawns the item without a frame in
  // between. The five kills after that must not spawn a second one.
  KillEnemies(*level, 9);
  EXPECT_EQ(CountActive(spawner, CollectableType::Repair), 0);
  KillEnemies(*level, 1);
  EXPECT_EQ(CountActive(spawner, CollectableType::Repair), 1);
  EXPECT_TRUE(level->colleactableSpawnPlans[0].spawned());
  KillEnemies(*level);
  EXPECT_EQ(CountActive(spawner, CollectableType::Repair), 1);
  EXPECT_EQ(level->allEnemyDead, 15);
}

TEST_F(LevelTest, BadGroupDataIsReportedAndDoesNotHangTheLevel) {
  MakeHud();
  Level* level = EmptyLevel("Broken");
  // One group has no template to copy, and the other has a batch size of 0, which by itself would
  // never bring its count forward.
  AttackWaveGroup noTemplate = Group(nullptr, 3, 1);
  AttackWaveGroup zeroBatch = Group(PlainEnemyTemplate(), 2, 0);
  level->attackWaves.push_back(Wave({noTemplate, zeroBatch}));
  StepSeconds(1.5f);
  EXPECT_TRUE(log_->Contains("Broken: attackWaves[0].groups[0].enemyTemplate is not set"));
  EXPECT_TRUE(log_->Contains("Broken: attackWaves[0].groups[1].spawnAtOnce is 0"));
  // The two enemies come from the group with batch size 0, which still spawns in full after the
  // report.
  ASSERT_TRUE(SpawnedAndStarted(*level, 2));
  KillEnemies(*level);
  // Winning after these two deaths shows that the three enemies of the group without a template
  // are not waited for.
  EXPECT_TRUE(StepUntil([] { return CurrentGame::unlockedLevel() == 1; }, 1.f));
}

}  // namespace
}  // namespace ih
