/*
 * Checks the short-lived objects of a fight: explosions, the landing slam and the items that can
 * be collected. Effects are requested through ParticleManager's static calls, which copy a
 * template from the registry in the scene and report an error when there is none. Collectables
 * follow a fixed path: Spawn takes one from a pool, Appear starts its jump, CanCollect turns true
 * on landing, and collecting or Kill ends it. Those tests share the player's car and the money
 * balance, so money is compared with its value at the start.
 */
#include <gtest/gtest.h>

#include "enemies/HitToGround.h"
#include "enemies/testing/EnemyScene.h"
#include "arcade/base/VectorExtensions.h"
#include "enemies/testing/EnemyTest.h"
#include "game/CurrentGame.h"

namespace ih {
namespace {

using namespace enemytest;

// Adds nothing to EnemyTest. The registry is left to the tests because one of them has to begin
// without it.
class EffectsTest : public EnemyTest {};

TEST_F(EffectsTest, PlayCopiesTheTemplateOfItsTypeAndTimesItOnlyWhenAsked) {
  ParticleManager* effects = MakeEffects();
  // The last argument is the lifetime in seconds, and 0 means that no removal is scheduled. That
  // copy is still there after about 7 s, while the timed ones go between 1.95 and 2.05 s.
  Ref<GameObject> kept = ParticleManager::Play(ParticleType::BigExplosion, {1, 2, 3}, 0.f);
  Ref<GameObject> timed = ParticleManager::Play(ParticleType::SmallExplosion, {1, 2, 3}, 2.f);
  Ref<GameObject> twin = ParticleManager::Play(ParticleType::SmallExplosion, {1, 2, 3}, 2.f);
  ASSERT_TRUE(kept && timed && twin);
  EXPECT_NE(timed.get(), twin.get()) << "two calls, two copies";
  EXPECT_EQ(kept->name(), "BigExplosion(Clone)");
  EXPECT_EQ(timed->name(), "SmallExplosion(Clone)");
  EXPECT_EQ(kept->transform().parent(), &effects->transform());
  EXPECT_EQ(kept->transform().position(), Vector3(1, 2, 3));
  EXPECT_EQ(kept->transform().rotation(), Quaternion::identity());
  StepSeconds(1.95f);
  EXPECT_TRUE(timed && twin);
  StepSeconds(0.1f);
  EXPECT_FALSE(timed);
  EXPECT_FALSE(twin);
  StepSeconds(5.f);
  EXPECT_TRUE(kept) << "left to remove itself";
}

TEST_F(EffectsTest, AMissingTemplateOrRegistryIsAnErrorNotACrash) {
  EXPECT_EQ(ParticleManager::Play(ParticleType::BloodExplosion, {}, 0.f), nullptr);
  EXPECT_TRUE(log_->Contains("ParticleManager: no registry in the scene"));
  auto* pm = Node("Effects")->AddComponent<ParticleManager>();
  // The list has an entry at index 0 and nothing more, so MediumExplosion, which is index 2, falls
  // outside it. The call must return null and not read past the end.
  pm->particleTemplates.emplace_back(Template("Blood"));
  EXPECT_EQ(ParticleManager::Play(ParticleType::MediumExplosion, {}, 0.f), nullptr);
  EXPECT_TRUE(log_->Contains("Effects: ParticleManager.particleTemplates has no template at index 2"));
  EXPECT_EQ(ParticleManager::HitToGround({}, 3.f), nullptr);
  EXPECT_TRUE(log_->Contains("Effects: ParticleManager.hitToGroundTemplate is not set"));
}

// A landing slam among bodies: one enemy with health, one of the player's, one without health.
TEST_F(EffectsTest, TheSlamThrowsUpAndDamagesEachBodyOnceButSparesThePlayersSide) {
  ParticleManager* effects = MakeEffects();
  GameObject* slamTemplate = Template("Slam");
  auto* trigger = slamTemplate->AddComponent<SphereCollider>();
  trigger->isTrigger = true;
  trigger->radius = 6.f;
  GameObject* decal = TemplateChild(*slamTemplate, "Decal");
  // The decal starts hidden in the template, so finding it active later shows that the slam itself
  // switched it on.
  decal->SetActive(false);
  auto* slam = slamTemplate->AddComponent<HitToGround>();
  slam->triggerCollider = trigger;
  slam->decalParticle = decal;
  effects->hitToGroundTemplate = slam;

  auto body = [&](const char* name, const char* tag, Vector3 at, bool withHealth) {
    GameObject* g = Node(name, at);
    g->set_tag(tag);
    auto* rb = g->AddComponent<Rigidbody>();
    rb->useGravity = false;
    g->AddComponent<BoxCollider>();
    g->AddComponent<SphereCollider>()->center = {0, 0.5f, 0};  // two colliders, one body
    if (withHealth) g->AddComponent<Health>()->fullEnergy = 100.f;
    if (withHealth) g->GetComponent<Health>()->currentEnergy = 100.f;
    return rb;
  };
  Rigidbody* enemy = body("Enemy", "Enemy", {2, 0, 0}, true);
  Rigidbody* mine = body("Mine", "Player", {-2, 0, 0}, true);
  Rigidbody* crate = body("Crate", "Untagged", {0, 0, 2}, false);
  Step();

  HitToGround* made = ParticleManager::HitToGround({0, 0, 0}, 7.f);
  // The damage given here is passed on to the bodies, so the enemy's 100 must become 93. A body
  // struck through both of its colliders would end at 86.
  ASSERT_NE(made, nullptr);
  EXPECT_FLOAT_EQ(made->damage(), 7.f);
  EXPECT_EQ(made->transform().parent(), &effects->transform());
  Ref<GameObject> slamObject = &made->gameObject();
  Step();
  EXPECT_TRUE(made->decalParticle->activeSelf());
  StepSeconds(0.1f);
  EXPECT_NEAR(enemy->velocity().y, 5.f, 0.2f);
  EXPECT_FLOAT_EQ(enemy->GetComponent<Health>()->currentEnergy, 93.f) << "hit once for its two colliders";
  EXPECT_NEAR(crate->velocity().y, 5.f, 0.2f);
  EXPECT_NEAR(mine->velocity().y, 0.f, 1e-3f);
  EXPECT_FLOAT_EQ(mine->GetComponent<Health>()->currentEnergy, 100.f);
  // With its trigger off, the slam cannot strike bodies that arrive later, although its object
  // stays for about 2 s.
  EXPECT_FALSE(made->triggerCollider->enabled());
  StepSeconds(1.9f);
  EXPECT_TRUE(slamObject);
  StepSeconds(0.15f);
  EXPECT_FALSE(slamObject);
}

class CollectableTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    auto* ground = Node("Ground", {0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {100, 1, 100};
    // Pools keep at most two returned items of a type. The car waits 40 units away so that it does
    // not pick up the items other tests drop near the origin.
    spawner = MakeSpawner(2);
    car = PlayerCar({0, 0.5f, -40});
    Step();
  }
  CollectableSpawner* spawner = nullptr;
  Vehicle* car = nullptr;
};

TEST_F(CollectableTest, ADropLandsOneToFourUnitsAwayAndCanBeTakenOnlyAfterItsJump) {
  // Where and how fast an item lands varies within a range, so the drop is repeated to try several
  // outcomes against the same limits.
  for (int i = 0; i < 12; ++i) {
    Collectable* coin = CollectableSpawner::Spawn(CollectableType::Gold);
    ASSERT_NE(coin, nullptr);
    coin->Appear({5, 1, 5}, 1.f, 4.f);
    EXPECT_FALSE(coin->CanCollect());
    float start = Time::time();
    ASSERT_TRUE(StepUntil([&] { return coin->CanCollect(); }, 1.f));
    float took = Time::time() - start;
    EXPECT_GE(took, 0.4f - 1e-3f);
    EXPECT_LE(took, 0.7f + 0.02f);
    Vector3 p = coin->transform().position();
    float d = VectorExtensions::DistanceXZ(p, {5, 1, 5});
    EXPECT_GE(d, 1.f - 1e-3f);
    EXPECT_LE(d, 4.f + 1e-3f);
    EXPECT_NEAR(p.y, 0.f, 1e-3f) << "on the ground";
    EXPECT_EQ(coin->transform().localScale(), Vector3::one());
    CollectableSpawner::Kill(coin);
  }
}

TEST_F(CollectableTest, ACoinInsideTheCollectDistanceFliesInAndPaysOnceEvenWithTheMagnet) {
  car->collectDistance = 5.f;
  int money = CurrentGame::money();
  struct Case {
    // The limit is exclusive: at exactly 5 the coin stays, at 4.9 it is taken.
    float distance;
    bool collected;
  } cases[] = {{5.f, false}, {4.9f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    Collectable* coin = CollectableSpawner::Spawn(CollectableType::Gold);
    // The coin jumps 20 units away from the car so that it is not collected on landing. It is
    // moved to the tested distance once it can be taken.
    coin->Appear(car->transform().position() + Vector3(20, 0, 0), 1.f, 1.f);
    ASSERT_TRUE(StepUntil([&] { return coin->CanCollect(); }, 1.f));
    coin->transform().set_position(car->transform().position() + Vector3(c.distance, 0, 0));
    Step(2);
    EXPECT_EQ(coin->transform().parent() == &car->transform(), c.collected);
    // The coin is already flying to the car when the magnet reaches for it too. It must still pay
    // 1 and not 2.
    if (c.collected) CollectableSpawner::CollectAllInRange(100.f);
    StepSeconds(1.5f);
    EXPECT_EQ(CurrentGame::money(), money + (c.collected ? 1 : 0));
    if (!c.collected) CollectableSpawner::Kill(coin);
  }
}

TEST_F(CollectableTest, PoolsReuseReturnedItemsAndDestroyThoseBeyondTheirSize) {
  Collectable* a = CollectableSpawner::Spawn(CollectableType::XP);
  Collectable* b = CollectableSpawner::Spawn(CollectableType::XP);
  // The third item is held by a Ref because returning it to the full pool destroys it. The first
  // two are kept inactive and may be used again.
  Ref<Collectable> c = CollectableSpawner::Spawn(CollectableType::XP);
  ASSERT_TRUE(a && b && c);
  CollectableSpawner::Kill(a);
  CollectableSpawner::Kill(b);
  CollectableSpawner::Kill(c.get());
  Step();
  EXPECT_FALSE(c) << "the third return exceeds a pool of 2";
  EXPECT_FALSE(a->gameObject().activeSelf());
  Collectable* again = CollectableSpawner::Spawn(CollectableType::XP);
  EXPECT_TRUE(again == a || again == b);
  EXPECT_TRUE(again->gameObject().activeSelf());
  EXPECT_EQ(CollectableSpawner::Spawn(CollectableType::Diamond), nullptr);
  EXPECT_TRUE(log_->Contains("CollectableSpawner.definition has no entry for collectable type 3"));
}

TEST_F(CollectableTest, ARepairKitHealsItsAmountOrToFull) {
  Health* health = car->health();
  ASSERT_NE(health, nullptr);
  struct Case {
    // An amount of 0 means a full repair. Otherwise the amount is added up to the maximum: 20 + 30
    // gives 50, but 90 + 30 stops at 100.
    float amount, from, expected;
  } cases[] = {{0.f, 20.f, 100.f}, {30.f, 20.f, 50.f}, {30.f, 90.f, 100.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    health->currentEnergy = c.from;
    auto* kit = static_cast<RepairCollectable*>(CollectableSpawner::Spawn(CollectableType::Repair));
    ASSERT_NE(kit, nullptr);
    kit->repairAmount = c.amount;
    kit->Appear();
    EXPECT_NEAR(VectorExtensions::DistanceXZ(kit->transform().position(), car->transform().position()), 20.f, 1e-3f);
    ASSERT_TRUE(StepUntil([&] { return kit->CanCollect(); }, 1.f));
    kit->Collect();
    StepSeconds(1.5f);
    EXPECT_FLOAT_EQ(health->currentEnergy, c.expected);
  }
}

TEST_F(CollectableTest, AnUncollectedItemFadesAtTheEndOfItsLifeWithoutReward) {
  int money = CurrentGame::money();
  Collectable* coin = CollectableSpawner::Spawn(CollectableType::Gold);
  coin->lifeTime = 1.f;
  coin->Appear({10, 1, 10}, 1.f, 2.f);
  // At 1.1 s the 1 s life is over: the coin is shrinking and can no longer be taken. By 1.4 s it
  // is back in the pool, with no money paid.
  StepSeconds(1.1f);
  EXPECT_FALSE(coin->CanCollect());
  EXPECT_LT(coin->transform().localScale().x, 1.f);
  StepSeconds(0.3f);
  EXPECT_FALSE(coin->gameObject().activeSelf()) << "back in its pool";
  EXPECT_EQ(CurrentGame::money(), money);
}

}  // namespace
}  // namespace ih
