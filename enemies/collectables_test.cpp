// Pick-ups: what each kind pays when its fly-in ends, the pools' size limit, and drops that cost no
// allocations once the pools are warm.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "enemies/testing/EnemyScene.h"
#include "enemies/testing/EnemyTest.h"
#include "engine/testing/AllocCounter.h"
#include "game/CurrentGame.h"
#include "vehicle/TemporaryUpgrades.h"

namespace ih {
namespace {

using namespace enemytest;

class CollectablesTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    auto* ground = Node("Ground", {0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {200, 1, 200};
    spawner = MakeSpawner();
    car = PlayerCar({0, 0.5f, 0});
    upgrades = Node("Upgrades")->AddComponent<TemporaryUpgrades>();
    Step();
  }

  // A pool for a kind MakeSpawner leaves out.
  void AddKind(CollectableType type) {
    auto* c = Template("Extra")->AddComponent<Collectable>();
    c->collectableType = type;
    CollectableSpawner::CollectableDefinition d;
    d.type = type;
    d.collectableTemplate = c;
    spawner->definition.push_back(d);
  }

  CollectableSpawner::CollectableDefinition& Pool(CollectableType type) {
    for (auto& d : spawner->definition)
      if (d.type == type) return d;
    ADD_FAILURE() << "no pool for kind " << static_cast<int>(type);
    return spawner->definition.front();
  }

  CollectableSpawner* spawner = nullptr;
  Vehicle* car = nullptr;
  TemporaryUpgrades* upgrades = nullptr;
};

TEST_F(CollectablesTest, EachKindPaysItsOwnRewardOnlyWhenItsFlyInEnds) {
  AddKind(CollectableType::Diamond);
  AddKind(CollectableType::None);
  struct Case {
    CollectableType type;
    int money, xp;
  } cases[] = {{CollectableType::Gold, 1, 0},
               {CollectableType::XP, 0, 1},
               {CollectableType::Diamond, 0, 0},
               {CollectableType::None, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.type));
    int money = CurrentGame::money(), xp = upgrades->xp, diamonds = CurrentGame::diamond();
    Ref<Collectable> c = CollectableSpawner::Spawn(k.type);
    ASSERT_TRUE(c);
    c->Appear({10, 0, 0}, 1.f, 2.f);
    ASSERT_TRUE(StepUntil([&] { return c->CanCollect(); }, 1.f));
    c->Collect();
    StepSeconds(0.2f);
    EXPECT_EQ(CurrentGame::money(), money) << "nothing while it flies";
    EXPECT_EQ(upgrades->xp, xp);
    StepSeconds(1.f);
    EXPECT_EQ(CurrentGame::money(), money + k.money);
    EXPECT_EQ(upgrades->xp, xp + k.xp);
    EXPECT_EQ(CurrentGame::diamond(), diamonds) << "a diamond is not a currency here";
    ASSERT_TRUE(c) << "kept by its pool";
    EXPECT_FALSE(c->gameObject().activeSelf());
    EXPECT_EQ(c->transform().parent(), &spawner->transform()) << "back under the spawner, off the car";
  }
}

TEST_F(CollectablesTest, GoldPickedUpAtTheIntLimitKeepsTheMoneyThere) {
  CurrentGame::set_money(2147483647);
  Collectable* coin = CollectableSpawner::Spawn(CollectableType::Gold);
  coin->Appear({10, 0, 0}, 1.f, 2.f);
  ASSERT_TRUE(StepUntil([&] { return coin->CanCollect(); }, 1.f));
  coin->Collect();
  StepSeconds(1.2f);
  EXPECT_FALSE(coin->gameObject().activeSelf()) << "paid and pooled";
  EXPECT_EQ(CurrentGame::money(), 2147483647);
}

// The magnet and the car's own reach can both pick the same coin in one physics step, in either order.
// A second fly-in would pay twice and put the coin in its pool twice.
TEST_F(CollectablesTest, ACoinTakenByTheMagnetAndByReachInTheSameStepPaysOnce) {
  car->collectDistance = 5.f;
  struct Case {
    const char* name;
    bool magnetFirst;
  } cases[] = {{"magnet, then reach", true}, {"reach, then magnet", false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Collectable* coin = CollectableSpawner::Spawn(CollectableType::Gold);
    coin->Appear(car->transform().position() + Vector3(20, 0, 0), 1.f, 1.f);
    ASSERT_TRUE(StepUntil([&] { return coin->CanCollect(); }, 1.f));
    coin->transform().set_position(car->transform().position() + Vector3(4, 0, 0));
    int money = CurrentGame::money(), pooled = Pool(CollectableType::Gold).inactiveCount();
    if (k.magnetFirst) {
      CollectableSpawner::CollectAllInRange(100.f);
      coin->FixedUpdate();
    } else {
      coin->FixedUpdate();
      CollectableSpawner::CollectAllInRange(100.f);
    }
    StepSeconds(1.5f);
    EXPECT_EQ(CurrentGame::money(), money + 1);
    EXPECT_EQ(Pool(CollectableType::Gold).inactiveCount(), pooled + 1) << "returned once: the pool does not check";
    EXPECT_FALSE(coin->gameObject().activeSelf());
  }
}

TEST_F(CollectablesTest, APoolOfAHundredDestroysTheHundredAndFirstReturn) {
  std::vector<Ref<Collectable>> coins;
  for (int i = 0; i < 101; ++i) coins.emplace_back(CollectableSpawner::Spawn(CollectableType::Gold));
  for (const Ref<Collectable>& c : coins) CollectableSpawner::Kill(c.get());
  Step();
  EXPECT_EQ(Pool(CollectableType::Gold).inactiveCount(), 100);
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(coins[static_cast<size_t>(i)]) << i;
  EXPECT_FALSE(coins[100]);
}

// A minute of enemies dying around a car that drives a ring through them: coins and orbs jump out,
// some fly in, some are pulled in by the magnet, the rest fade. Once the pools hold enough, none of it
// makes a new object or allocates. The one exception is the preferences store's: a frame that changes
// the money notes the key until its end-of-frame commit.
TEST_F(CollectablesTest, AMinuteOfDropsAllocatesNothingOnceThePoolsAreWarm) {
  car->collectDistance = 3.f;
  upgrades->requiredXPMultiplier = 1 << 20;  // no offer: the panel is not this test's business
  for (CollectableType type : {CollectableType::Gold, CollectableType::XP})
    Pool(type).collectableTemplate->lifeTime = 4.f;
  int frame = 0, moneyFrames = 0;
  uint64_t inMoneyFrames = 0, elsewhere = 0;
  auto Seconds = [&](int seconds) {
    for (int i = 0; i < seconds * 60; ++i, ++frame) {
      const uint64_t before = testing::AllocationCount();
      const int money = CurrentGame::money();
      float t = static_cast<float>(frame) / 60.f;
      car->transform().set_position({12.f * std::cos(t * 0.5f), 0.5f, 12.f * std::sin(t * 0.5f)});
      if (frame % 30 == 0) {
        // A death somewhere on the ring, ahead of the car or behind it.
        float a = static_cast<float>(frame % 420) * 0.015f;
        Vector3 at{12.f * std::cos(a), 0.5f, 12.f * std::sin(a)};
        for (int n = 0; n < 5; ++n)
          if (Collectable* c = CollectableSpawner::Spawn(n < 3 ? CollectableType::Gold : CollectableType::XP))
            c->Appear(at, 1.f, 4.f);
      }
      if (frame % 300 == 150) CollectableSpawner::CollectAllInRange(8.f);
      Step();
      const uint64_t made = testing::AllocationCount() - before;
      if (CurrentGame::money() != money) {
        ++moneyFrames;
        inMoneyFrames += made;
      } else {
        elsewhere += made;
      }
    }
  };
  // More than the busiest moment needs, made and returned up front, then long enough for every list
  // the fly-ins and fades use to reach its peak.
  std::vector<Collectable*> warm;
  for (int n = 0; n < 80; ++n) warm.push_back(CollectableSpawner::Spawn(n % 2 ? CollectableType::Gold : CollectableType::XP));
  for (Collectable* c : warm) CollectableSpawner::Kill(c);
  Seconds(60);
  const size_t objects = FindObjectsOfType<Collectable>(true).size();
  const int money = CurrentGame::money(), xp = upgrades->xp;
  moneyFrames = 0;
  inMoneyFrames = elsewhere = 0;
  Seconds(60);
  EXPECT_EQ(elsewhere, 0u);
  EXPECT_LE(inMoneyFrames, static_cast<uint64_t>(moneyFrames));
  EXPECT_EQ(FindObjectsOfType<Collectable>(true).size(), objects) << "no new pick-ups were made";
  EXPECT_GT(CurrentGame::money() - money, 60) << "coins were collected";
  EXPECT_GT(upgrades->xp - xp, 40) << "orbs were collected";
  EXPECT_LT(CurrentGame::money() - money, 360) << "and some faded";
}

}  // namespace
}  // namespace ih
