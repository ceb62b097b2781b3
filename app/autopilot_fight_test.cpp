// The fighting goals on the shipped tutorial ground (flat, the on-screen controls, the player's car), with
// a level and enemies planted by hand: still ones, so that what is measured is the autopilot's driving.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <string>

#include "app/Autopilot.h"
#include "app/AutopilotFight.h"
#include "app/testing/AutopilotSceneTest.h"
#include "enemies/EnemyBase.h"
#include "enemies/HQ.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "equipment/ConstantMachineGun.h"
#include "equipment/MachineGun.h"
#include "equipment/VehicleItemBase.h"
#include "game/Lazy.h"
#include "game/Tutorial.h"
#include "game/Level.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleJoystick.h"

namespace ih {
namespace {

float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

class FightTest : public AutopilotSceneTest {
 protected:
  void SetUp() override {
    AutopilotSceneTest::SetUp();
    ASSERT_TRUE(world->LoadSceneNow("Tutorial"));
    // The scene is flat ground with the controls and a car; its lesson would take the controls away.
    for (Tutorial* lesson : FindObjectsOfType<Tutorial>()) lesson->set_enabled(false);
    Frames(2);
    ASSERT_TRUE(Lazy::playerVehicle);
    car = Lazy::playerVehicle.get();
    controls = dynamic_cast<VehicleJoystick*>(car->joystick.get());
    ASSERT_NE(controls, nullptr);
    // A level that runs no waves: the tests fill its list of enemies themselves.
    auto* levelObject = new GameObject("Level");
    level = levelObject->AddComponent<Level>();
    level->set_enabled(false);
  }
  Vector3 CarAt() const { return car->transform().position(); }
  // A point `ahead` in front of the car and `right` to its side, on the ground.
  Vector3 Around(float ahead, float right) const {
    Vector3 p = CarAt() + car->transform().forward() * ahead + car->transform().right() * right;
    p.y = 0.f;
    return p;
  }
  EnemyBase* Enemy(Vector3 at, EnemyState state, const char* name = "Enemy") {
    auto* o = new GameObject(name);
    o->transform().set_position(at);
    auto* e = o->AddComponent<EnemyBase>();
    e->set_enabled(false);  // stands where it is put, in the state it is given
    e->state = state;
    level->enemies.emplace_back(e);
    return e;
  }
  AutopilotView View() const {
    AutopilotView v;
    v.car = car;
    v.controls = controls;
    return v;
  }

  Vehicle* car = nullptr;
  VehicleJoystick* controls = nullptr;
  Level* level = nullptr;
};

TEST_F(FightTest, GoesForTheNearestEnemyThatIsChasingOrLooking) {
  EnemyBase* jumping = Enemy(Around(8, 0), EnemyState::None, "Jumping");
  Enemy(Around(9, 2), EnemyState::Dead, "Dead");
  EnemyBase* chasing = Enemy(Around(0, 20), EnemyState::Chase, "Chasing");
  EnemyBase* looking = Enemy(Around(-35, 0), EnemyState::Look, "Looking");
  Enemy(Around(0, 10), EnemyState::Win, "Winning");

  FightGoal goal;
  AutopilotIntent intent;
  ASSERT_TRUE(goal.Plan(View(), intent));
  EXPECT_EQ(goal.target(), chasing);
  EXPECT_EQ(intent.kind, AutopilotIntent::Kind::Drive);
  EXPECT_EQ(intent.label, "fight Chasing");
  // Not at the enemy but beside it, on the circle the car is to go round.
  EXPECT_NEAR(Flat(intent.target, chasing->transform().position()), FightGoal::kOrbitRadius, 0.5f);

  chasing->state = EnemyState::Dead;
  intent = {};
  ASSERT_TRUE(goal.Plan(View(), intent));
  EXPECT_EQ(goal.target(), looking);

  looking->state = EnemyState::None;
  intent = {};
  EXPECT_FALSE(goal.Plan(View(), intent)) << "nothing fights: the goal leaves the controls to others";
  EXPECT_EQ(goal.target(), nullptr);
  (void)jumping;
}

TEST_F(FightTest, RamsTheEnemyCarsThatNoGunTakesOnceNothingElseFights) {
  // A car on a plain chase stays inert to the guns; a soldier in mid-jump is inert too, but no target.
  EnemyBase* raider = Enemy(Around(30, 0), EnemyState::None, "Raider");
  raider->enemyType = EnemyType::Vehicle;
  Enemy(Around(8, 0), EnemyState::None, "Jumping")->enemyType = EnemyType::Character;
  FightGoal goal;
  AutopilotIntent intent;
  ASSERT_TRUE(goal.Plan(View(), intent));
  EXPECT_EQ(intent.label, "ram Raider");
  EXPECT_LT(Flat(intent.target, raider->transform().position()), 1.f) << "at it, not round it";
  EXPECT_FALSE(intent.fire);
  // Anything that fights comes first, even farther off.
  EnemyBase* soldier = Enemy(Around(-40, 0), EnemyState::Chase, "Soldier");
  intent = {};
  ASSERT_TRUE(goal.Plan(View(), intent));
  EXPECT_EQ(goal.target(), soldier);
}

TEST_F(FightTest, ThePointToDriveToStaysOnTheArena) {
  // The tutorial ground is 120 wide round the origin; an enemy right at its edge.
  EnemyBase* edge = Enemy({58.f, 0.f, 0.f}, EnemyState::Chase);
  FightGoal goal;
  for (int i = 0; i < 60 * 8; ++i) {
    AutopilotIntent intent;
    ASSERT_TRUE(goal.Plan(View(), intent));
    ASSERT_LE(std::fabs(intent.target.x), 60.f - FightGoal::kGroundMargin + 0.01f) << "frame " << i;
    ASSERT_LE(std::fabs(intent.target.z), 60.f - FightGoal::kGroundMargin + 0.01f) << "frame " << i;
    if (i == 0) car->transform().set_position({45.f, CarAt().y, 10.f});  // then from the side
    if (i == 1) car->transform().set_position({45.f, CarAt().y, -10.f});
  }
  (void)edge;
}

TEST_F(FightTest, CirclesTheEnemyWithinGunRangeWithoutStopping) {
  Autopilot* pilot = InstallAutopilot(*world);
  (void)pilot;
  EnemyBase* enemy = Enemy(Around(25, 5), EnemyState::Chase);
  const Vector3 at = enemy->transform().position();
  Frames(60 * 5);  // on its way and into the circle

  int frames = 0, slow = 0, inRange = 0, longestSlow = 0, slowRun = 0;
  float swept = 0.f;
  auto heading = [&] { return std::atan2(CarAt().x - at.x, CarAt().z - at.z) * 57.29578f; };
  float last = heading();
  for (int i = 0; i < 60 * 20; ++i) {
    Frames(1);
    ++frames;
    float speed = car->rBody->velocity().magnitude();
    slowRun = speed < 3.f ? slowRun + 1 : 0;
    slow += speed < 3.f;
    longestSlow = std::max(longestSlow, slowRun);
    inRange += Flat(CarAt(), at) < 18.f && Flat(CarAt(), at) > 6.f;
    float h = heading();
    swept += std::fabs(std::remainder(h - last, 360.f));
    last = h;
  }
  EXPECT_TRUE(log.Contains("autopilot: goal fight Enemy"));
  EXPECT_LT(longestSlow, 60) << "never slow for a second: soldiers jump onto slow cars";
  EXPECT_LT(slow, frames / 10);
  EXPECT_GT(inRange, frames * 6 / 10) << "most of the time where the starting gun reaches";
  EXPECT_GT(swept, 360.f) << "it went round";
}

// Closer than the guns' near limit nothing shoots: a car going round an enemy at full lock a few units
// off (a jumper that waits for it to slow down keeps to the middle) never kills it. It pulls out to the
// circle the guns reach, whichever side the enemy turns up on.
TEST_F(FightTest, PullsOutWhenTheEnemyIsTooCloseForTheGuns) {
  for (const float side : {-4.f, 4.f}) {
    SCOPED_TRACE(side);
    TearDown();  // a fresh scene for each case
    SetUp();
    InstallAutopilot(*world);
    EnemyBase* enemy = Enemy(Around(25, 5), EnemyState::Chase);
    Frames(60 * 5);  // circling it, at speed
    enemy->transform().set_position(Around(0, side));
    // It runs at the car as a jumper does, at 6 units a second, to stop 1.5 short of it.
    auto follow = [&] {
      Vector3 at = enemy->transform().position(), to = CarAt() - at;
      to.y = 0.f;
      float step = std::min(6.f / 60.f, to.magnitude() - 1.5f);
      if (step > 0.f) enemy->transform().set_position(at + to.normalized() * step);
    };
    for (int i = 0; i < 60 * 3; ++i) {
      Frames(1);
      follow();
    }
    int frames = 0, tooClose = 0;
    for (int i = 0; i < 60 * 10; ++i) {
      Frames(1);
      follow();
      ++frames;
      tooClose += Flat(CarAt(), enemy->transform().position()) <= MachineGun::kMinTargetDistance;
    }
    EXPECT_LT(tooClose, frames / 10) << "inside the guns' near limit";
  }
}

TEST_F(FightTest, AGunThatOnlyShootsAheadMakesRunsPastTheEnemyInsteadOfCircles) {
  auto* gunObject = new GameObject("Heavy");
  gunObject->transform().SetParent(&car->transform(), false);
  gunObject->AddComponent<ConstantMachineGun>();
  EnemyBase* enemy = Enemy(Around(25, 0), EnemyState::Chase);
  const Vector3 at = enemy->transform().position();
  FightGoal goal;
  AutopilotIntent intent;
  ASSERT_TRUE(goal.Plan(View(), intent));
  // Aimed past the enemy's flank, close enough that the shots ahead of the car go through it.
  Vector3 toEnemy = at - CarAt();
  toEnemy.y = 0.f;
  Vector3 beyond = intent.target - at;
  beyond.y = 0.f;
  EXPECT_GT(Vector3::Dot(beyond, toEnemy), 0.f) << "beyond it, not short of it";
  EXPECT_LT(Flat(intent.target, at), FightGoal::kPassOffset * 1.5f);
  EXPECT_GT(Flat(intent.target, at), 1.f) << "not into it";
}

// Fire button: held for weapons that need it, left alone otherwise, even when it is on screen.
TEST_F(FightTest, HoldsTheFireButtonOnlyForWeaponsThatNeedIt) {
  struct Case {
    const char* name;
    bool fireButtonWeapon;
  };
  for (const Case c : {Case{"auto-aiming only", false}, Case{"fire-button gun", true}}) {
    SCOPED_TRACE(c.name);
    TearDown();  // a fresh scene for each case
    SetUp();
    InstallAutopilot(*world);
    auto* gunObject = new GameObject("Gun");
    gunObject->transform().SetParent(&car->transform(), false);
    auto* gun = gunObject->AddComponent<VehicleItemBase>();
    gun->activateWithFireButton = c.fireButtonWeapon;
    controls->fireProgress->transform().parent()->gameObject().SetActive(true);
    Enemy(Around(15, 10), EnemyState::Chase);

    int pressed = 0, gunOn = 0;
    const int frames = 60 * 5;
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      pressed += controls->fire > 0.f;
      gunOn += c.fireButtonWeapon && gun->active;
    }
    if (c.fireButtonWeapon) {
      // Held, not tapped: an aiming gun on the fire button shoots only while it is down.
      EXPECT_GT(pressed, frames * 9 / 10);
      EXPECT_GT(gunOn, frames * 9 / 10) << "the press reached the gun";
    } else {
      EXPECT_EQ(pressed, 0);
    }
  }
}

// Who the car goes after once the headquarters has attackers. The car has a nearer enemy of its own.
TEST_F(FightTest, TurnsToTheHeadquartersWhenItIsAttacked) {
  enum class Aim { HQ, Wall, Turret, Player };
  struct Case {
    const char* name;
    Aim aim;
    float fromHQ;
    bool hqDead;
    bool defends;
  };
  const Case cases[] = {
      {"at the headquarters", Aim::HQ, 20.f, false, true},
      {"at a wall", Aim::Wall, 20.f, false, true},
      {"at a turret", Aim::Turret, 20.f, false, true},
      {"at the car", Aim::Player, 20.f, false, false},
      {"too far off to matter yet", Aim::HQ, DefendHQGoal::kThreatDistance + 5.f, false, false},
      {"the headquarters is gone", Aim::HQ, 20.f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();  // a fresh scene for each case
    SetUp();
    Vector3 home = Around(-40, 0);
    auto* hqObject = new GameObject("HQ");
    hqObject->transform().set_position(home);
    HQ* hq = hqObject->AddComponent<HQ>();
    hq->set_enabled(false);
    hq->isDead = c.hqDead;
    auto* wall = new GameObject("Wall");
    auto* turret = new GameObject("Turret");
    hq->walls.emplace_back(&wall->transform());
    hq->turrets.emplace_back(&turret->transform());

    EnemyBase* mine = Enemy(Around(10, 0), EnemyState::Chase, "Mine");
    mine->attackTarget = &car->transform();
    EnemyBase* raider = Enemy(home + Vector3{c.fromHQ, 0.f, 0.f}, EnemyState::Chase, "Raider");
    Transform* aims[] = {&hq->transform(), &wall->transform(), &turret->transform(), &car->transform()};
    raider->attackTarget = aims[static_cast<int>(c.aim)];

    DefendHQGoal defend;
    AutopilotIntent intent;
    ASSERT_EQ(defend.Plan(View(), intent), c.defends);
    if (c.defends) {
      EXPECT_EQ(defend.target(), raider);
      EXPECT_EQ(intent.label, "defend HQ from Raider");
      // The car comes in between the attacker and the headquarters.
      Vector3 raiderAt = raider->transform().position();
      EXPECT_LT(Flat(intent.target, home), Flat(raiderAt, home));
      EXPECT_LT(Flat(intent.target, raiderAt), Flat(CarAt(), raiderAt));
    }
  }
}

TEST_F(FightTest, TheKillTallyCountsDeathsInTheLevelItWatches) {
  EnemyBase* a = Enemy(Around(10, 0), EnemyState::Chase);
  Enemy(Around(20, 0), EnemyState::Chase);
  KillTally tally;
  tally.Observe(level);
  EXPECT_EQ(tally.kills(), 0);
  level->enemies.erase(level->enemies.begin());  // the level lets go of the dead
  a->state = EnemyState::Dead;
  tally.Observe(level);
  tally.Observe(level);
  EXPECT_EQ(tally.kills(), 1) << "a death counts once";
  EXPECT_TRUE(log.Contains("autopilot: kills 1"));
  // A new level's list is not the old one's: nothing there died.
  auto* other = (new GameObject("Other"))->AddComponent<Level>();
  other->set_enabled(false);
  tally.Observe(other);
  EXPECT_EQ(tally.kills(), 1);
  tally.Observe(nullptr);
  EXPECT_EQ(tally.kills(), 1) << "the level going away kills nobody";
}

// What lost the level goes into the log once, for the balance runs to read.
TEST_F(FightTest, TheTallySaysWhetherTheCarOrTheHeadquartersFell) {
  auto* hqObject = new GameObject("HQ");
  HQ* hq = hqObject->AddComponent<HQ>();
  hq->set_enabled(false);
  KillTally tally;
  tally.Observe(level);
  EXPECT_FALSE(log.Contains("is destroyed"));
  hq->isDead = true;
  tally.Observe(level);
  tally.Observe(level);
  EXPECT_EQ(log.Count("autopilot: the headquarters is destroyed after 0 kills"), 1);
  car->isDead = true;
  tally.Observe(level);
  tally.Observe(level);
  EXPECT_EQ(log.Count("autopilot: the car is destroyed after 0 kills"), 1);
}

}  // namespace
}  // namespace ih
