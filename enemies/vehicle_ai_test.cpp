/*
 * Drives the two enemy car drivers frame by frame and checks the direction, gear and state they
 * settle on. The fixture places one target at z = 30, and its car builder returns a wheelless body
 * that coasts at a set velocity, so positions follow from speed and time while the driver only
 * decides. Tests set durations and distances on the driver before the first step, then advance the
 * world and read the result. One test instead plays a whole level with shipped assets, from spawn
 * to win.
 */
#include <gtest/gtest.h>

#include "enemies/VehicleAI.h"
#include "enemies/VehicleKamikazeAI.h"
#include "enemies/testing/EnemyScene.h"
#include "enemies/testing/EnemyTest.h"
#include "engine/assets/Resources.h"
#include "engine/reflect/Instantiate.h"
#include "equipment/VehicleItemBase.h"
#include "game/VehicleItemDefinition.h"
#include "ui/GameHud.h"

namespace ih {
namespace {

using namespace enemytest;

class VehicleAITest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    // The manager's node serves as the fallback target, since most tests here have neither a
    // player's car nor a headquarters.
    target = &Manager({0, 0, 30})->transform();
  }

  // An enemy car without wheels: a free body that keeps whatever velocity the test gives it.
  template <typename AI>
  AI* Car(Vector3 at, Vector3 velocity = {}) {
    GameObject* t = Template("EnemyCar");
    auto* body = t->AddComponent<Rigidbody>();
    // Without gravity or collisions nothing but the driver can disturb the velocity set below.
    body->useGravity = false;
    body->detectCollisions = false;
    t->AddComponent<Health>()->fullEnergy = 10.f;
    t->AddComponent<Vehicle>();
    auto* enemy = t->AddComponent<EnemyBase>();
    enemy->enemyType = EnemyType::Vehicle;
    enemy->attackType = EnemyAttackType::HQ;
    AI* ai = t->AddComponent<AI>();
    AI* made = Instantiate(*ai, at, Quaternion::identity());
    // The velocity goes on the instance, because the template itself never drives.
    made->ownerVehicle->rBody->set_velocity(velocity);
    return made;
  }

  Transform* target = nullptr;
};

TEST_F(VehicleAITest, TheSimpleDriverChasesStraightAtItsTarget) {
  struct Case {
    Vector3 at;
    // Expected direction is the flat x and z offset to the target, normalised: from (-30, 0, 30)
    // the offset is (30, 0, 0), giving (1, 0). Directly above the target the flat offset is zero,
    // and so must the direction be, rather than NaN.
    Vector2 direction;
  } cases[] = {{{0, 0, 0}, {0, 1}}, {{-30, 0, 30}, {1, 0}}, {{0, 5, 30}, {0, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.at.x << "," << c.at.y << "," << c.at.z);
    auto* ai = Car<VehicleAI>(c.at);
    ai->ownerVehicle->set_VehicleBreak(true);
    Step(4);
    EXPECT_TRUE(ai->chasing());
    EXPECT_FALSE(ai->ownerVehicle->VehicleBreak()) << "released at the end of the first frame";
    Vector2 d = ai->Direction();
    EXPECT_NEAR(d.x, c.direction.x, 1e-4f);
    EXPECT_NEAR(d.y, c.direction.y, 1e-4f);
    EXPECT_EQ(ai->ownerEnemy->state, EnemyState::Chase) << "a chasing car is one the guns may pick";
    StepSeconds(0.55f);
    EXPECT_EQ(ai->gear(), 1);
    // Removed at once so that the next case runs with a single car.
    DestroyImmediate(&ai->gameObject());
  }
}

TEST_F(VehicleAITest, TheSimpleDriverStandsStillOnceTheLevelIsOver) {
  for (EnemyState end : {EnemyState::Win, EnemyState::None}) {
    SCOPED_TRACE(static_cast<int>(end));
    auto* ai = Car<VehicleAI>({0, 0, 0});
    Step(4);
    // A direction must exist first, or the zero checked below would prove nothing.
    ASSERT_NE(ai->Direction(), Vector2::zero());
    ai->ownerEnemy->state = end;  // as the game manager leaves every enemy at the end
    Step(2);
    EXPECT_EQ(ai->Direction(), Vector2::zero());
    DestroyImmediate(&ai->gameObject());
  }
}

// A raider that sticks beside the headquarters used to hold its wave open until the time ran out: no gun
// picked it and every shot passed through it. The shipped raider and gun, in a level of one wave.
TEST_F(VehicleAITest, ALevelWhoseLastEnemyIsARaiderStuckByTheHeadquartersIsWon) {
  // The fixture's root is the test data, so this has to come before the shipped gun and raider are
  // loaded.
  Resources::SetRoot(std::filesystem::path(IH_SOURCE_DIR) / "assets");
  auto* ground = Node("Ground", {0, -0.5f, 0});
  ground->set_tag("Ground");
  ground->AddComponent<BoxCollider>()->size = {200, 1, 200};
  MakeEffects();
  MakeSpawner();
  Hud hud = MakeHud();
  auto* hqObject = Node("HQ");
  hqObject->AddComponent<BoxCollider>()->size = {4, 3, 4};
  hqObject->AddComponent<Health>()->fullEnergy = 100.f;
  hqObject->AddComponent<HQ>();

  // Shares x = 3.5 with the raider, so the line of fire runs along z and clears the headquarters,
  // whose side is at x = 2. The huge energy keeps the car from being the reason the level ends.
  Vehicle* car = PlayerCar({3.5f, 0.6f, -14.f}, 1e6f);
  auto* gun = Resources::Load<VehicleItemDefinitionBase>("items/weapons/MG_Small");
  ASSERT_NE(gun, nullptr);
  GameObject* mount = Node("Top", {}, &car->transform());
  mount->transform().set_localPosition({0, 1.3f, 0});
  auto* item = gun->Generate(&mount->transform())->GetComponent<VehicleItemBase>();
  gun->PushProperties(item);
  item->active = true;

  auto* raider = Resources::Load<GameObject>("templates/enemies/RaiderCar");
  ASSERT_NE(raider, nullptr);
  Level* level = EmptyLevel();
  Transform* beside = &Node("BesideHQ", {3.5f, 0.3f, 0.f})->transform();
  level->attackWaves.push_back(Wave({Group(raider->GetComponent<EnemyBase>(), 1, 1, 0.f, 0.f, beside)}));

  ASSERT_TRUE(StepUntil([&] { return !level->enemies.empty(); }, 3.f));
  // A Ref turns false once its object is destroyed, which is how the kill is checked after the
  // level drops the raider from its list.
  Ref<EnemyBase> stuck = level->enemies[0];
  // Wedged against the headquarters: it pushes at the car and goes nowhere.
  stuck->GetComponent<Rigidbody>()->constraints = RigidbodyConstraints::FreezePosition;
  EXPECT_TRUE(StepUntil([&] { return hud.hud->hasResult(); }, 30.f)) << "the level ends";
  EXPECT_FALSE(stuck) << "the raider was shot";
  EXPECT_TRUE(log_->Contains("level 1: won"));
  EXPECT_TRUE(level->enemies.empty());
}

TEST_F(VehicleAITest, APinnedKamikazeBacksUpForASecondWithTheOppositeDirection) {
  struct Case {
    float speed;
    bool reverses;
  } cases[] = {{0.f, true}, {0.5f, true}, {1.f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    auto* ai = Car<VehicleKamikazeAI>({0, 0, 0}, {c.speed, 0, 0});
    ai->durationForAttack = 100.f;
    ai->stoppingDistance = 5.f;
    Step(2);
    ASSERT_EQ(ai->ownerEnemy->state, EnemyState::Chase);
    ASSERT_TRUE(ai->attacking());
    StepSeconds(0.9f);
    // Sampled shortly before the driver judges its progress at about one second; the next 0.2 s
    // carries the run past that moment.
    Vector2 before = ai->Direction();
    EXPECT_NEAR(before.y, 1.f, 1e-3f) << "towards the steering point in front of the target";
    StepSeconds(0.2f);
    if (c.reverses) {
      EXPECT_EQ(ai->gear(), -1);
      // It crept on a little in the last tenth of a second.
      EXPECT_NEAR(ai->Direction().x, -before.x, 5e-3f);
      EXPECT_NEAR(ai->Direction().y, -before.y, 5e-3f);
      // Reversing began near 1.0 s, so this lands near 1.95 s, still in reverse, and the next 0.15
      // s crosses the end.
      StepSeconds(0.85f);
      EXPECT_EQ(ai->gear(), -1) << "the whole second";
      StepSeconds(0.15f);
      EXPECT_EQ(ai->gear(), 1);
      EXPECT_LT(ai->summedSpeed(), 10.f) << "counted from zero again";
    } else {
      EXPECT_EQ(ai->gear(), 1);
      EXPECT_NEAR(ai->Direction().y, 1.f, 1e-3f);
    }
    DestroyImmediate(&ai->gameObject());
  }
}

TEST_F(VehicleAITest, TheRoamingGoalIsTheRandomPointClosestWhenTheAttackEnds) {
  Level* level = EmptyLevel();
  // From the start at z = 10 the nearest point is (30, 0, 0), at 31.6 against 36.1 for (-20, 0,
  // 40). At z = 20 the order flips to 36.1 against 28.3, so a goal picked too early would show.
  for (Vector3 p : {Vector3(30, 0, 0), Vector3(-20, 0, 40), Vector3(0, 0, -40)})
    level->randomPoints.emplace_back(&Node("RandomPoint", p)->transform());
  auto* ai = Car<VehicleKamikazeAI>({0, 0, 10}, {0, 0, 20});
  ai->durationForAttack = 0.5f;
  ai->durationForRandomPoints = 3.f;
  Step(2);
  ASSERT_TRUE(StepUntil([&] { return !ai->attacking(); }, 1.f));
  // By then the car has moved on to z = 20 and more: (-20, 0, 40) is now the nearest.
  EXPECT_GT(ai->transform().position().z, 19.f);
  EXPECT_EQ(ai->roamingGoal(), Vector3(-20, 0, 40));
  ASSERT_TRUE(StepUntil([&] { return ai->attacking(); }, 3.5f));
  EXPECT_NEAR(Time::time(), 0.5f + 3.f, 0.1f);
}

TEST_F(VehicleAITest, OnItsGoalTheKamikazeHoldsItsHeadingUntilFarEnoughToTurnBack) {
  auto* ai = Car<VehicleKamikazeAI>({0, 0, 0}, {0, 0, 6});
  ai->durationForAttack = 100.f;
  Step(2);
  // Driving straight at the target: the steering point 5 short of it is reached near z = 25.
  ASSERT_TRUE(StepUntil([&] { return ai->ownerEnemy->state == EnemyState::Look; }, 6.f));
  EXPECT_NEAR(ai->transform().position().z, 25.f, 0.5f);
  Vector2 held = ai->Direction();
  // One second later the car is near (6, 0, 25), about 7.8 from the target, which is still too
  // close to turn back.
  ai->ownerVehicle->rBody->set_velocity({6, 0, 0});  // a glancing blow sends it sideways
  StepSeconds(1.f);
  EXPECT_EQ(ai->ownerEnemy->state, EnemyState::Look);
  EXPECT_EQ(ai->Direction(), held) << "no steering while it rams through";
  ASSERT_TRUE(StepUntil([&] { return ai->ownerEnemy->state == EnemyState::Chase; }, 3.f));
  EXPECT_GT(Vector3::Distance(ai->transform().position(), target->position()), ai->startingDistance - 0.2f);
}

TEST_F(VehicleAITest, TheKamikazeStopsSteeringOnceTheLevelEnds) {
  auto* ai = Car<VehicleKamikazeAI>({0, 0, 0}, {0, 0, 6});
  ai->durationForAttack = 100.f;
  Step(2);
  ai->ownerEnemy->state = EnemyState::Win;
  // Unlike the simple driver, which drops to zero, this one keeps its last direction. The sideways
  // velocity shifts the bearing to the target, so any further steering would change the value.
  Vector2 held = ai->Direction();
  ai->ownerVehicle->rBody->set_velocity({6, 0, 0});
  StepSeconds(0.5f);
  EXPECT_EQ(ai->Direction(), held);
}

}  // namespace
}  // namespace ih
