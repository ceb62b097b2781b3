// Skills, boost, mines, shields and ramming gear on the smallest scenes that show them: a kinematic stand-in
// for the player's car, plain enemies and templates built in code.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "enemies/HitToGround.h"
#include "enemies/testing/EnemyScene.h"
#include "engine/assets/Resources.h"
#include "engine/core/DataDir.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/testing/AllocCounter.h"
#include "engine/testing/ScratchDir.h"
#include "engine/tween/Tween.h"
#include "equipment/AirStrikeSkill.h"
#include "equipment/BullBar.h"
#include "equipment/Bullet.h"
#include "equipment/Drone.h"
#include "equipment/DroneSkill.h"
#include "equipment/ExplosionEffect.h"
#include "equipment/GroundMine.h"
#include "equipment/LandMine.h"
#include "equipment/MagnetSkill.h"
#include "equipment/PlaceMineSkill.h"
#include "equipment/ShieldSkill.h"
#include "equipment/VehicleBoost.h"
#include "equipment/Wrecker.h"
#include "equipment/WreckingBall.h"
#include "game/Lazy.h"
#include "game/Level.h"
#include "game/ParticleManager.h"
#include "vehicle/Health.h"
#include "vehicle/Vehicle.h"
#include "vehicle/Warrior.h"

namespace ih {
namespace {

namespace fs = std::filesystem;
using enemytest::MakeEffects;
using enemytest::Node;
using enemytest::PlayerCar;
using enemytest::Template;
using enemytest::TemplateChild;

constexpr JoystickSkillButtonState kStart = JoystickSkillButtonState::DurationStart;
constexpr JoystickSkillButtonState kEnd = JoystickSkillButtonState::DurationEnd;

// Gives each test a scratch data folder with open prefs, a fixed random seed, a captured log and
// an empty world without gravity. Tests drive time themselves through Step and StepSeconds, so
// nothing depends on the real clock.
class SkillsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetConsole(std::getenv("IH_TEST_LOG") != nullptr);
    dir_ = ih::testing::ScratchDir("skills");
    DataDir::Set(dir_.string());
    ASSERT_TRUE(Prefs::Open(dir_.string()));
    Time::set_timeScale(1.f);
    // A fixed seed makes drawn values, such as the drone's leash, repeat from run to run.
    Random::InitState(11);
    // The capture is in place before the world, so messages from the first object on are kept for
    // tests that search the log.
    log_ = std::make_unique<LogCapture>();
    world_ = std::make_unique<World>();
    Physics::set_gravity(Vector3::zero());
  }
  void TearDown() override {
    // The world goes first: whatever its objects do while they are destroyed still finds the log
    // capture, the prefs and the data folder in place.
    world_.reset();
    log_.reset();
    Prefs::Close();
    DataDir::Set("");
    fs::remove_all(dir_);
  }

  void Step(int frames = 1) {
    // Each frame lasts 1/60 s, the figure behind the per-frame distances and times expected below.
    for (int i = 0; i < frames; ++i) world_->Tick(1.f / 60.f);
  }
  // Rounded rather than cut off: 0.55 s is 33 frames even if the float product comes out just
  // below 33.
  void StepSeconds(float seconds) { Step(static_cast<int>(std::lround(seconds * 60.f))); }

  // An item component on a node under the car, the way a slot mounts it.
  template <typename T>
  T* Mount(Vehicle* car, const char* name, Vector3 local = {}) {
    GameObject* g = Node(name, {}, &car->transform());
    // Set after parenting, so the offset is in the car's own space.
    g->transform().set_localPosition(local);
    return g->AddComponent<T>();
  }

  // A combatant of the given side with a collider and `energy` on the collider's object.
  Collider* Combatant(const char* tag, Vector3 at, float energy = 100.f) {
    // Everything sits on one object without a rigid body. The collider is returned because that is
    // what OnTriggerEnter takes: tests hand it over directly instead of arranging a real contact.
    GameObject* g = Node("Combatant", at);
    g->set_tag(tag);
    g->AddComponent<Warrior>();
    auto* h = g->AddComponent<Health>();
    h->fullEnergy = h->currentEnergy = energy;
    return g->AddComponent<BoxCollider>();
  }

  // The car as a free body moving at `velocity`, so the ramming gear sees a point speed.
  Vehicle* MovingCar(Vector3 velocity) {
    Vehicle* car = PlayerCar({0, 0.5f, 0});
    car->rBody->isKinematic = false;
    car->rBody->useGravity = false;
    // The first frame passes before the velocity is set, so a test that touches something right
    // afterwards still finds the exact speed it asked for.
    Step();
    car->rBody->set_velocity(velocity);
    return car;
  }

  // An explosion blast template with a trigger of `radius`.
  ExplosionEffect* BlastTemplate(float radius = 3.f) {
    GameObject* t = Template("Blast");
    auto* trigger = t->AddComponent<SphereCollider>();
    trigger->isTrigger = true;
    trigger->radius = radius;
    auto* blast = t->AddComponent<ExplosionEffect>();
    blast->triggerCollider = trigger;
    return blast;
  }

  // Declared before the world, so even plain member destruction, which runs in reverse order,
  // would take the world down first.
  std::unique_ptr<LogCapture> log_;
  std::unique_ptr<World> world_;

 private:
  fs::path dir_;
};

// ---- air strike --------------------------------------------------------------------------------------

class AirStrikeTest : public SkillsTest {
 protected:
  // Mounts an air strike on a car standing away from the origin, so a marker or rocket placed
  // relative to the world's centre instead of the car would fail the position checks. The rocket
  // template is kinematic and has no speed, which leaves each rocket at its launch place to be
  // counted and measured.
  void SetUp() override {
    SkillsTest::SetUp();
    MakeEffects();
    car = PlayerCar({3, 0.5f, -4});
    skill = Mount<AirStrikeSkill>(car, "AirStrike", {0, 1, 0});
    skill->targetProjectorTemplate = Template("Marker");
    GameObject* rocket = Template("Rocket");
    rocket->set_tag("Bullet");
    auto* body = rocket->AddComponent<Rigidbody>();
    body->isKinematic = true;
    auto* trigger = rocket->AddComponent<SphereCollider>();
    trigger->isTrigger = true;
    trigger->radius = 0.2f;
    auto* bullet = rocket->AddComponent<Bullet>();
    bullet->speed = 0.f;  // they stay where they start, so the test can see it
    bullet->incrementSpeed = 0.f;
    // Deliberately the opposite of what the test expects on a fired rocket, so the check shows
    // that the strike itself clears it.
    bullet->friendlyFire = true;
    skill->rocketTemplate = bullet;
    Step();
  }
  // Counts the rockets alive in the whole world, not only those of the latest strike.
  static int Rockets() { return static_cast<int>(FindObjectsOfType<Bullet>().size()); }

  Vehicle* car = nullptr;
  AirStrikeSkill* skill = nullptr;
};

// Runs two strikes on the same skill, first with no rockets, then with three, and presses the
// button again while the marker slides and while it strikes. The checks fall at 0.5 s (sliding),
// 1.05 s (striking) and 2.25 s (over). With no rockets the first round leaves no bullets behind,
// so all those measured in the second belong to it.
TEST_F(AirStrikeTest, PressesDuringAStrikeAreIgnoredAndEachStrikeFiresExactlyItsRockets) {
  for (int rockets : {0, 3}) {
    SCOPED_TRACE(rockets);
    // For this skill the damage value is the number of rockets.
    skill->SetDamage(static_cast<float>(rockets));
    int before = Rockets();
    skill->StateListener(kStart);
    GameObject* marker = skill->currentTarget();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->transform().parent(), &skill->transform());
    EXPECT_NEAR(marker->transform().localPosition().z, AirStrikeSkill::kMarkerAhead, 1e-4f);
    StepSeconds(0.5f);
    // The second press must neither start a new strike nor replace the marker, hence the same
    // pointer afterwards.
    skill->StateListener(kStart);  // while it slides
    EXPECT_EQ(skill->currentTarget(), marker);
    StepSeconds(0.55f);
    // A Ref turns empty once its object is destroyed, so it can be asked later whether the marker
    // is gone; a raw pointer could not.
    Ref<GameObject> live = skill->currentTarget();
    // The car stands still, so this is also where the marker was let go and the point the rocket
    // offsets are measured from.
    Vector3 spot = skill->transform().position();
    if (rockets > 0) {
      ASSERT_TRUE(live) << "striking";
      EXPECT_EQ(live->transform().parent(), nullptr) << "left on the ground where the car was";
      EXPECT_LT(Vector3::Distance(live->transform().position(), spot), 1e-3f);
      skill->StateListener(kStart);  // while it strikes
    } else {
      EXPECT_FALSE(live) << "nothing to fire: the marker goes at once";
    }
    StepSeconds(1.2f);
    EXPECT_FALSE(live) << "gone after the last rocket";
    EXPECT_EQ(skill->currentTarget(), nullptr);

    std::vector<Bullet*> made = FindObjectsOfType<Bullet>();
    // An exact count: had either extra press been accepted, there would be more rockets than asked
    // for.
    ASSERT_EQ(static_cast<int>(made.size()) - before, rockets);
    for (Bullet* r : made) {
      Vector3 p = r->launchPosition();
      EXPECT_FLOAT_EQ(p.y, AirStrikeSkill::kRocketHeight);
      // Rockets start high up and behind the spot on both x and z, each offset between the two
      // bounds; the small margin allows for float rounding.
      EXPECT_GE(spot.x - p.x, AirStrikeSkill::kBackMin - 1e-3f);
      EXPECT_LE(spot.x - p.x, AirStrikeSkill::kBackMax + 1e-3f);
      EXPECT_GE(spot.z - p.z, AirStrikeSkill::kBackMin - 1e-3f);
      EXPECT_LE(spot.z - p.z, AirStrikeSkill::kBackMax + 1e-3f);
      EXPECT_FALSE(r->friendlyFire);
      EXPECT_EQ(r->ownerTag, "Player");
      EXPECT_FLOAT_EQ(r->currentRange(), AirStrikeSkill::kRocketRange);
      // Starting at a smaller x and above the spot, a rocket aimed at it must head towards
      // positive x and downwards.
      Vector3 heading = r->transform().forward();
      EXPECT_GT(heading.x, 0.f) << "aimed back at the spot";
      EXPECT_LT(heading.y, 0.f);
    }
  }
}

// A slide that is killed must not count as one that arrived. The kill comes at 0.5 s, when the
// marker is still on its way, and the 2 s that follow reach past the 2.25 s by which a full strike
// is over in the test above.
TEST_F(AirStrikeTest, ASlideCutShortByTheEndOfTheLevelStrikesNothing) {
  skill->SetDamage(3.f);
  skill->StateListener(kStart);
  StepSeconds(0.5f);
  Tweens::KillAll(false);  // as the game manager does when a level ends
  StepSeconds(2.f);
  EXPECT_EQ(Rockets(), 0);
}

TEST_F(AirStrikeTest, WithoutThePlayersCarNothingIsMarked) {
  skill->SetDamage(3.f);
  // Only the shared pointer is cleared. The car object still exists with the skill mounted on it,
  // so this checks that the skill asks the pointer and gives up before making a marker.
  Lazy::playerVehicle = nullptr;
  skill->StateListener(kStart);
  EXPECT_EQ(skill->currentTarget(), nullptr);
  StepSeconds(2.f);
  EXPECT_EQ(Rockets(), 0);
}

// ---- drone -------------------------------------------------------------------------------------------

class DroneTest : public SkillsTest {
 protected:
  // Builds the smallest drone with all its moving parts: a rotor, a gun with a barrel on it, and
  // an aim point 2 units ahead. It has no bullet template, so only the test that adds one sees
  // shots.
  void SetUp() override {
    SkillsTest::SetUp();
    MakeEffects();
    car = PlayerCar({0, 0, 0});
    GameObject* t = Template("Drone");
    GameObject* rotor = TemplateChild(*t, "Rotor", {0, 0.3f, 0});
    GameObject* gun = TemplateChild(*t, "Gun");
    GameObject* barrel = TemplateChild(*gun, "Barrel", {0, 0, 0.5f});
    GameObject* aim = TemplateChild(*t, "Aim", {0, 0, 2});
    auto* d = t->AddComponent<Drone>();
    d->props.emplace_back(&rotor->transform());
    d->source = &gun->transform();
    d->barrel = &barrel->transform();
    d->target = &aim->transform();
    skill = Mount<DroneSkill>(car, "DroneSkill");
    skill->droneTemplate = d;
    Step();
  }
  // Presses the skill and returns the last drone found, or null if none came out. The tests launch
  // one drone each, so the last one is the new one.
  Drone* Launch() {
    skill->StateListener(kStart);
    std::vector<Drone*> drones = FindObjectsOfType<Drone>();
    return drones.empty() ? nullptr : drones.back();
  }

  Vehicle* car = nullptr;
  DroneSkill* skill = nullptr;
};

// Moves the car to either side of a known leash length: at 7 units the drone must not stir, at 9
// it must follow until it is back within 8 and then stand still again.
TEST_F(DroneTest, HoversWithinItsLeashAndFollowsAtTenUnitsPerSecondBeyondIt) {
  Drone* drone = Launch();
  ASSERT_NE(drone, nullptr);
  EXPECT_EQ(drone->transform().parent(), nullptr);
  EXPECT_EQ(drone->transform().position(), (Vector3{0, Drone::kHeight, 0}));
  // The leash and the detached aim point are checked only after a frame has run, which gives the
  // drone time to start.
  Step();
  EXPECT_GE(drone->leash(), Drone::kLeashMin);
  EXPECT_LE(drone->leash(), Drone::kLeashMax);
  EXPECT_EQ(drone->target->parent(), nullptr) << "the aim point leaves the drone";
  // Replaces the drawn leash by a fixed one, so the distances below fall clearly on one side or
  // the other.
  drone->set_leash(8.f);

  car->transform().set_position({7, 0.5f, 0});  // the follow point stays at height 3
  StepSeconds(1.f);
  EXPECT_EQ(drone->transform().position(), (Vector3{0, Drone::kHeight, 0})) << "7 units: hovers";

  car->transform().set_position({9, 0.5f, 0});
  Step();
  // One frame at 10 units per second is about 0.167 units, all of it along x because the car moved
  // only that way.
  EXPECT_NEAR(drone->transform().position().x, Drone::kFollowSpeed / 60.f, 1e-4f);
  // From 9 units out there is 1 unit to close, about six frames of travel; these twelve more
  // frames are enough to arrive and stop.
  StepSeconds(0.2f);
  float d = Vector3::Distance(drone->transform().position(), {9, Drone::kHeight, 0});
  EXPECT_LE(d, 8.f);
  // The drone stops in the first frame that finds it within the leash, so it can overshoot the
  // edge by one frame's travel at most.
  EXPECT_GT(d, 8.f - Drone::kFollowSpeed / 60.f - 1e-4f) << "stops once within the leash";
  Vector3 settled = drone->transform().position();
  StepSeconds(0.5f);
  EXPECT_EQ(drone->transform().position(), settled);
}

// Follows the 20 s life across a gap without a car. One frame is counted, then 5 s that must not
// be, then 19.9 s, which makes about 19.92 s and leaves the drone alive; the last 0.2 s takes it
// past 20.
TEST_F(DroneTest, CountsItsLifeOnlyWhileTheCarExistsThenExplodesAndTakesItsAimPoint) {
  Ref<Drone> drone = Launch();
  ASSERT_TRUE(drone);
  Step();
  // Kept separately because the aim point has left the drone's hierarchy: it would not vanish with
  // the drone unless the drone removes it.
  Ref<Transform> aim = drone->target;
  Lazy::playerVehicle = nullptr;
  StepSeconds(5.f);
  EXPECT_NEAR(drone->remainingDuration(), 20.f - 1.f / 60.f, 1e-3f) << "frozen without the car";
  Lazy::playerVehicle = car;
  StepSeconds(19.9f);
  ASSERT_TRUE(drone);
  StepSeconds(0.2f);
  EXPECT_FALSE(drone);
  EXPECT_FALSE(aim);
  EXPECT_EQ(FindObjectsOfType<Drone>().size(), 0u);
  bool exploded = false;
  // Played effects hang under the particle manager. Comparing the find result with 0 accepts a
  // name that begins with the effect's name, whatever a copy has added to its end.
  for (Transform* child : ParticleManager::Instance->transform().children())
    exploded |= child->gameObject().name().find("MediumExplosion") == 0;
  EXPECT_TRUE(exploded);
}

// Places four enemies so that each wrong choice of target would show. From the drone at height 3
// they stand 4, 12, 14 and 40 units away: the first is too close, the second is nearer than the
// prey but does not chase, and the last is out of range. Only the one at 14 qualifies.
TEST_F(DroneTest, ShootsTheNearestChasingEnemyBeyondSixUnitsAndTurnsItsGunTowardsIt) {
  Level* level = enemytest::EmptyLevel();
  auto enemyAt = [&](Vector3 at, EnemyState state) {
    // Adds an enemy to the level's own list, since that list is where targets are looked up, and
    // lets it start before setting its state.
    GameObject* g = Node("Enemy", at);
    g->set_tag("Enemy");
    auto* e = g->AddComponent<EnemyBase>();
    level->enemies.emplace_back(e);
    Step();
    e->state = state;  // after its start, which leaves the state alone
    return g;
  };
  enemyAt({0, 3, 4}, EnemyState::Chase);     // too close to the drone
  enemyAt({-12, 3, 0}, EnemyState::None);    // inert
  GameObject* prey = enemyAt({14, 3, 0}, EnemyState::Chase);
  enemyAt({0, 3, 40}, EnemyState::Chase);    // out of range
  GameObject* shot = Template("DroneShot");
  shot->set_tag("Bullet");
  shot->AddComponent<Rigidbody>()->isKinematic = true;
  auto* bullet = shot->AddComponent<Bullet>();
  bullet->speed = 0.f;
  bullet->incrementSpeed = 0.f;
  // Changes the template before the launch, so the drone copied from it has something to shoot.
  skill->droneTemplate->bulletTemplate = bullet;

  Drone* drone = Launch();
  ASSERT_NE(drone, nullptr);
  // Fifteen frames, short of the first search at 0.3 s; the six frames added below carry it past
  // that point.
  StepSeconds(0.25f);
  EXPECT_FALSE(drone->targetEnemy) << "the first look round is 0.3 s in";
  EXPECT_TRUE(FindObjectsOfType<Bullet>().empty());
  StepSeconds(0.1f);
  ASSERT_TRUE(drone->targetEnemy);
  EXPECT_EQ(drone->targetEnemy.get(), &prey->transform());
  // Long enough for both checks that follow. At 0.2 s a shot, one second gives four or five
  // bullets; and the aim point has about 14.1 units to cover, which takes about 0.7 s at 20 units
  // per second.
  StepSeconds(1.f);
  std::vector<Bullet*> shots = FindObjectsOfType<Bullet>();
  EXPECT_GE(shots.size(), 4u);
  EXPECT_LE(shots.size(), 5u) << "one every 0.2 s";
  // The template was never given an owner, so the tag must have come from the drone at the shot.
  for (Bullet* b : shots) EXPECT_EQ(b->ownerTag, "Player");
  // The aim point crawls at 20 units per second from 2 ahead towards the prey, and the gun follows it.
  EXPECT_LT(Vector3::Distance(drone->target->position(), prey->transform().position()), 1e-3f);
  Vector3 aim = drone->target->position() + Vector3{0, Drone::kAimRaise, 0} - drone->source->position();
  // A dot product above 0.999 between unit vectors means the gun is less than about 2.6 degrees
  // off its aim.
  EXPECT_GT(Vector3::Dot(drone->source->forward(), aim.normalized()), 0.999f);
}

// ---- land mine ---------------------------------------------------------------------------------------

class LandMineTest : public SkillsTest {
 protected:
  // Lays out a ground whose top face is at y = 0, a car on it and a mine skill 1.2 above the car.
  // The ground carries only a tag, so the mine has to find it by that tag. The damage of 20 set
  // here is the number followed through mine and blast.
  void SetUp() override {
    SkillsTest::SetUp();
    MakeEffects();
    auto* ground = Node("Ground", {0, -0.5f, 0});
    ground->set_tag("Ground");
    ground->AddComponent<BoxCollider>()->size = {100, 1, 100};
    car = PlayerCar({0, 0.5f, 0});
    skill = Mount<PlaceMineSkill>(car, "Mines", {0, 1.2f, 0});
    GameObject* t = Template("Mine");
    auto* trigger = t->AddComponent<SphereCollider>();
    trigger->isTrigger = true;
    trigger->radius = 0.8f;
    auto* mine = t->AddComponent<LandMine>();
    mine->explosionEffectTemplate = BlastTemplate();
    skill->landMineTemplate = mine;
    skill->SetDamage(20.f);
    Step();
  }
  // Lays a mine and returns the last one found, or null if none was laid.
  LandMine* Place() {
    skill->StateListener(kStart);
    std::vector<LandMine*> mines = FindObjectsOfType<LandMine>();
    return mines.empty() ? nullptr : mines.back();
  }
  // Something with a kinematic body moved onto `at`.
  GameObject* Visitor(const char* tag, Vector3 at) {
    GameObject* g = Node("Visitor", at);
    g->set_tag(tag);
    // The kinematic body stays where the test puts it while still taking part in trigger contacts.
    g->AddComponent<Rigidbody>()->isKinematic = true;
    g->AddComponent<BoxCollider>();
    return g;
  }

  Vehicle* car = nullptr;
  PlaceMineSkill* skill = nullptr;
};

// Takes one mine through its whole life: laid in the air and dropped to the ground, touched by its
// own car, by another object of the player's side, and finally by an enemy. The real trigger is
// used, so steps have to run for each touch.
TEST_F(LandMineTest, TheCarPassesOverItsFreshMineAndAnEnemyWithoutHealthSetsItOff) {
  Ref<LandMine> mine = Place();
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->transform().parent(), nullptr);
  EXPECT_NEAR(mine->transform().position().y, 0.f, 1e-3f) << "dropped onto the ground";
  EXPECT_EQ(mine->currentOwner(), car);
  EXPECT_FLOAT_EQ(mine->currentDamage(), 20.f);

  StepSeconds(0.2f);  // the car sits on it
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->currentOwner(), nullptr) << "released by the first touch";
  // This visitor is not the owner and the owner is already released, so only its tag can keep the
  // mine from going off.
  Visitor("Player", {0.3f, 0.5f, 0});
  StepSeconds(0.2f);
  ASSERT_TRUE(mine) << "the player's side never sets it off";

  Vector3 at = mine->transform().position();
  // It has neither Warrior nor Health: the tag alone sets the mine off.
  Visitor("Enemy", {at.x, 0.5f, at.z + 0.5f});
  StepSeconds(0.1f);
  EXPECT_FALSE(mine);
  std::vector<ExplosionEffect*> blasts = FindObjectsOfType<ExplosionEffect>();
  ASSERT_EQ(blasts.size(), 1u);
  // The 20 given to the skill went to the mine when it was laid and from there to the blast; the
  // blast is still there to be read because it lives for 3 s.
  EXPECT_FLOAT_EQ(blasts[0]->currentDamage(), 20.f);
  EXPECT_EQ(blasts[0]->currentOwnerTag(), "Player");
}

TEST_F(LandMineTest, AMineWithNoGroundBelowStaysWhereItWasPlaced) {
  // The ground reaches only 50 units from the origin, so the ray down finds nothing here.
  car->transform().set_position({500, 3, 0});  // off the ground's edge
  LandMine* mine = Place();
  ASSERT_NE(mine, nullptr);
  EXPECT_NEAR(mine->transform().position().x, 500.f, 1e-3f);
  // The car's height of 3 plus the skill's 1.2: without a ground hit the position is left alone.
  EXPECT_NEAR(mine->transform().position().y, 4.2f, 1e-3f);
}

// The mirror image of the land mine: an enemy on the trigger changes nothing, the player sets it
// off.
TEST_F(LandMineTest, AGroundMineGoesOffUnderThePlayerWithAHarmlessBlast) {
  GameObject* g = Node("GroundMine", {10, 0, 0});
  auto* trigger = g->AddComponent<SphereCollider>();
  trigger->isTrigger = true;
  auto* groundMine = g->AddComponent<GroundMine>();
  groundMine->explosionEffectTemplate = BlastTemplate();
  Ref<GroundMine> live = groundMine;
  Visitor("Enemy", {10.3f, 0.5f, 0});
  StepSeconds(0.2f);
  ASSERT_TRUE(live);
  Visitor("Player", {9.7f, 0.5f, 0});
  StepSeconds(0.1f);
  EXPECT_FALSE(live);
  std::vector<ExplosionEffect*> blasts = FindObjectsOfType<ExplosionEffect>();
  ASSERT_EQ(blasts.size(), 1u);
  // A ground mine never calls Init on its blast, so the damage stays at the zero that Awake sets.
  EXPECT_FLOAT_EQ(blasts[0]->currentDamage(), 0.f);
}

// ---- shield ------------------------------------------------------------------------------------------

TEST_F(SkillsTest, TheShieldLeavesEveryHealthOnTheCarUntouchedUntilItsTimeEnds) {
  Vehicle* car = PlayerCar({0, 0.5f, 0}, 100.f);
  auto* bar = Mount<BullBar>(car, "BullBar", {0, 0, 1.5f});
  // Added after the bullbar, so SetHealth below has to find a Health that was not there when the
  // bar awoke.
  bar->gameObject().AddComponent<Health>();
  bar->SetHealth(30.f);
  auto* shield = Mount<ShieldSkill>(car, "Shield");
  GameObject* area = Node("PowerArea", {}, &shield->transform());
  area->SetActive(false);
  shield->powerArea = area;
  Step();
  Health* carHealth = car->health();
  ASSERT_NE(carHealth, nullptr);
  // Set by hand after the first frame, so the sums below start from a known value.
  carHealth->currentEnergy = 100.f;
  Health* barHealth = bar->health();

  shield->StateListener(kStart);
  EXPECT_TRUE(area->activeSelf());
  carHealth->Hit(Vector3::zero(), 40.f);
  // More than the bar's 30, so without the shield this hit would have broken it off.
  barHealth->Hit(Vector3::zero(), 40.f);
  EXPECT_FLOAT_EQ(carHealth->currentEnergy, 100.f);
  EXPECT_FLOAT_EQ(barHealth->currentEnergy, 30.f);

  shield->StateListener(kEnd);
  EXPECT_FALSE(area->activeSelf());
  carHealth->Hit(Vector3::zero(), 40.f);
  // Only 10 this time: it shows that damage counts again, 30 down to 20, without breaking the bar
  // off.
  barHealth->Hit(Vector3::zero(), 10.f);
  EXPECT_FLOAT_EQ(carHealth->currentEnergy, 60.f);
  EXPECT_FLOAT_EQ(barHealth->currentEnergy, 20.f);
}

// A soldier holding on to the car when the shield goes up is shielded with it. He may jump off before
// it ends (or the shield may go with its car first): whatever the shield protected must come back to
// harm, or his wave can never be cleared.
TEST_F(SkillsTest, TheShieldReleasesExactlyWhatItProtectedWhereverThatHasGone) {
  // The shield can end in two ways, through its button or by being destroyed, and both have to
  // release the same healths. Each round builds its own car, rider and armour.
  struct Case {
    const char* name;
    bool destroyEarly;  // the shield item goes before its time ends
  } cases[] = {{"time ends", false}, {"shield destroyed", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Vehicle* car = PlayerCar({0, 0.5f, 0}, 100.f);
    auto* shield = Mount<ShieldSkill>(car, "Shield");
    GameObject* rider = Node("Rider", {0, 1.5f, 0}, &car->transform());
    auto* riderHealth = rider->AddComponent<Health>();
    riderHealth->fullEnergy = riderHealth->currentEnergy = 5.f;
    // Made invulnerable by something else: not the shield's to undo.
    GameObject* armour = Node("Armour", {}, &car->transform());
    auto* armourHealth = armour->AddComponent<Health>();
    armourHealth->invulnerable = true;
    Step();
    Health* carHealth = car->health();
    carHealth->currentEnergy = 100.f;

    shield->StateListener(kStart);
    ASSERT_TRUE(riderHealth->invulnerable);
    // He is no longer among the car's children, so a search of the car at the end would miss him;
    // the shield must release him from the list it kept.
    rider->transform().SetParent(nullptr, true);  // he jumps off
    StepSeconds(0.5f);
    if (c.destroyEarly) {
      Destroy(&shield->gameObject());
      // A frame passes so the destruction is carried out and the shield's OnDestroy has run before
      // the hits.
      Step();
    } else {
      shield->StateListener(kEnd);
    }

    // Small enough to leave him alive: 5 less 2 is 3, and the car's 100 less 10 is 90.
    riderHealth->Hit(Vector3::zero(), 2.f);
    carHealth->Hit(Vector3::zero(), 10.f);
    EXPECT_FLOAT_EQ(riderHealth->currentEnergy, 3.f) << "the soldier who left can be shot again";
    EXPECT_FLOAT_EQ(carHealth->currentEnergy, 90.f);
    // The shield skips what is already invulnerable when it goes up, so it never held this one and
    // must not clear it.
    EXPECT_TRUE(armourHealth->invulnerable);
    // The rider needs his own removal because he left the car's hierarchy. Both go immediately, so
    // the next round starts without the old car.
    DestroyImmediate(rider);
    DestroyImmediate(&car->gameObject());
  }
}

// ---- bullbar -----------------------------------------------------------------------------------------

TEST_F(SkillsTest, TheBullbarHurtsOnlyTheOtherSideAndOnlyAboveTenUnitsPerSecond) {
  // Each row changes one condition of the ramming rule. A hit deals a fifth of the speed on top of
  // the base damage: 20 units per second with a base of 5 makes 9. Exactly 10 units per second is
  // not enough, and an untagged combatant counts as the other side.
  struct Case {
    const char* what;
    float speed;
    const char* tag;  // of the combatant touched
    bool active;
    float damage;
  } cases[] = {
      {"enemy at 20", 20.f, "Enemy", true, 9.f},
      {"enemy at 10, the strict bound", 10.f, "Enemy", true, 0.f},
      {"untagged combatant at 20", 20.f, "Untagged", true, 9.f},
      {"the player's side", 20.f, "Player", true, 0.f},
      {"not switched on", 20.f, "Enemy", false, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Vehicle* car = MovingCar({0, 0, c.speed});
    auto* bar = Mount<BullBar>(car, "BullBar");
    bar->SetDamage(5.f);
    bar->active = c.active;
    // Far from the car, so physics brings about no contact of its own and the direct call below is
    // the only touch.
    Collider* other = Combatant(c.tag, {50, 0, 0});
    bar->OnTriggerEnter(*other);
    EXPECT_FLOAT_EQ(100.f - other->GetComponent<Health>()->currentEnergy, c.damage);
    // Car and combatant are cleared away with a frame in between, so one row cannot touch the
    // next.
    Destroy(&car->gameObject());
    Destroy(&other->gameObject());
    Step();
  }
}

TEST_F(SkillsTest, TheBullbarNeverHurtsItsOwnCarAndCountsTheCarsTurningAtItsPlace) {
  Vehicle* car = MovingCar({0, 0, 0});
  car->rBody->set_angularVelocity({0, 5, 0});  // spinning on the spot: 5 rad/s at 3 units out is 15
  auto* bar = Mount<BullBar>(car, "BullBar", {0, 0, 3});
  bar->SetDamage(5.f);
  bar->active = true;
  // The car is spinning fast enough to hurt at the bar's place, so only the rule about sides can
  // spare it here.
  Collider* own = car->GetComponent<Collider>();
  float carEnergy = car->GetComponent<Health>()->currentEnergy;
  bar->OnTriggerEnter(*own);
  EXPECT_FLOAT_EQ(car->GetComponent<Health>()->currentEnergy, carEnergy);

  Collider* enemy = Combatant("Enemy", {50, 0, 0});
  bar->OnTriggerEnter(*enemy);
  // The car's centre does not move, yet the bar 3 units out does, at 15 units per second: 3 from
  // the speed plus the base of 5 is 8.
  EXPECT_NEAR(100.f - enemy->GetComponent<Health>()->currentEnergy, 15.f * 0.2f + 5.f, 1e-3f);
}

TEST_F(SkillsTest, ABrokenBullbarFallsAwayAndIgnoresEveryLaterHit) {
  Vehicle* car = MovingCar({0, 0, 20});
  auto* bar = Mount<BullBar>(car, "BullBar", {0, 0, 1.6f});
  bar->gameObject().AddComponent<Health>();
  // A trigger while it is mounted; the check after the break expects it to have turned solid.
  bar->gameObject().AddComponent<BoxCollider>()->isTrigger = true;
  bar->SetHealth(10.f);
  bar->SetDamage(5.f);
  Step();
  bar->active = true;
  Health* h = bar->health();

  // Leaves 6 of 10, so the bar stays on; the next hit of 10 is more than that and breaks it off.
  h->Hit(Vector3::zero(), 4.f);
  EXPECT_EQ(bar->transform().parent(), &car->transform()) << "a hit that leaves energy only flashes it";
  h->Hit({1, 0, 0}, 10.f);
  EXPECT_FALSE(bar->active);
  EXPECT_EQ(bar->transform().parent(), nullptr);
  auto* body = bar->GetComponent<Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_FALSE(bar->GetComponent<Collider>()->isTrigger);
  // The hit's velocity plus 5 upwards. The z part is zero although the car was set moving along z,
  // so the car's own speed is not added.
  EXPECT_EQ(body->velocity(), (Vector3{1, 5, 0}));

  // This strong push along z would show in the velocity, or as a second rigid body, if the bar
  // could break off twice.
  h->Hit({0, 0, 30}, 10.f);
  EXPECT_EQ(bar->GetComponents<Rigidbody>().size(), 1u);
  EXPECT_EQ(body->velocity(), (Vector3{1, 5, 0})) << "broken once";
  Collider* enemy = Combatant("Enemy", {50, 0, 0});
  // Breaking off switched the bar inactive, and the ramming rule does nothing for an inactive
  // item.
  bar->OnTriggerEnter(*enemy);
  EXPECT_FLOAT_EQ(enemy->GetComponent<Health>()->currentEnergy, 100.f);
}

// ---- wrecking ball -----------------------------------------------------------------------------------

TEST_F(SkillsTest, TheWreckingBallHangsFromTheCarHitsThroughItsWreckersAndLetsGoWhenBroken) {
  // Builds the gear by hand: the item on the car, a jointed link under it, and a head under the
  // link that carries the Health and the Wrecker. The test then checks each connection, the damage
  // passed on by the head, and the release when the health runs out.
  Vehicle* car = MovingCar({0, 0, 20});
  auto* ball = Mount<WreckingBall>(car, "WreckingBall", {0, 0, -2});
  GameObject* chain = Node("Chain", {}, &ball->transform());
  chain->transform().set_localPosition({0, 0, -1});
  chain->AddComponent<Rigidbody>()->useGravity = false;
  chain->AddComponent<CapsuleCollider>();
  auto* joint = chain->AddComponent<CharacterJoint>();
  ball->firstChain = joint;
  GameObject* head = Node("Ball", {}, &chain->transform());
  head->transform().set_localPosition({0, 0, -1});
  head->AddComponent<Health>();
  head->AddComponent<SphereCollider>()->isTrigger = true;
  // Added once the head already hangs under the ball, because the Wrecker looks for its owner as
  // soon as it awakes; the check below comes before any frame has run.
  auto* wrecker = head->AddComponent<Wrecker>();
  ball->SetHealth(12.f);
  ball->SetDamage(6.f);
  EXPECT_EQ(wrecker->currentOwner(), ball);
  Step();
  // The joint is tied to the car's body only by the ball's start step, so a frame has to pass
  // first.
  EXPECT_EQ(joint->connectedBody(), car->rBody.get());
  ball->active = true;
  car->rBody->set_velocity({0, 0, 20});  // the chain took some of it in the step

  Collider* enemy = Combatant("Enemy", {50, 0, 0});
  wrecker->OnTriggerEnter(*enemy);
  // A fifth of 20 plus the base of 6 is 10, dealt through the head's Wrecker, not by calling the
  // ball itself.
  EXPECT_NEAR(100.f - enemy->GetComponent<Health>()->currentEnergy, 20.f * 0.2f + 6.f, 1e-3f);

  Health* h = head->GetComponent<Health>();
  EXPECT_FLOAT_EQ(h->currentEnergy, 12.f);
  // Exactly the 12 it has left: reaching zero already counts as lethal.
  h->Hit(Vector3::zero(), 12.f);
  EXPECT_FALSE(ball->active);
  EXPECT_EQ(joint->connectedBody(), nullptr);
  EXPECT_EQ(ball->transform().parent(), nullptr);
  wrecker->OnTriggerEnter(*enemy);
  // Still the 10 from the first touch: the Wrecker keeps reporting, but the inactive ball deals
  // nothing.
  EXPECT_NEAR(100.f - enemy->GetComponent<Health>()->currentEnergy, 10.f, 1e-3f) << "no more damage";
}

// ---- ground slam -------------------------------------------------------------------------------------

TEST_F(SkillsTest, TheSlamIgnoresThePlayersCarAndHitsABodyOnceHoweverOftenItEnters) {
  GameObject* t = Template("Slam");
  auto* trigger = t->AddComponent<SphereCollider>();
  trigger->isTrigger = true;
  trigger->radius = 0.1f;
  auto* slamModel = t->AddComponent<HitToGround>();
  slamModel->triggerCollider = trigger;
  // Far below everything with a tiny trigger, so it meets nobody by itself and the calls below are
  // its only touches.
  HitToGround* slam = Instantiate(*slamModel, Vector3{0, -50, 0}, Quaternion::identity());
  slam->Init(7.f);

  Vehicle* car = MovingCar({0, 0, 0});
  // Has no tag of its own, so a slam that looked only at the touched collider would take it for
  // something to hit.
  Collider* carPart = Node("Wheel", {}, &car->transform())->AddComponent<BoxCollider>();  // untagged
  GameObject* enemy = Node("Enemy", {40, 0, 0});
  enemy->set_tag("Enemy");
  enemy->AddComponent<Rigidbody>()->useGravity = false;
  auto* enemyHealth = enemy->AddComponent<Health>();
  enemyHealth->fullEnergy = enemyHealth->currentEnergy = 100.f;
  Collider* enemyCollider = enemy->AddComponent<BoxCollider>();
  Step();
  float carEnergy = car->GetComponent<Health>()->currentEnergy;

  slam->OnTriggerEnter(*car->GetComponent<Collider>());
  slam->OnTriggerEnter(*carPart);
  slam->OnTriggerEnter(*enemyCollider);
  // The body is already caught, so this second entry must not add another hit or kick.
  slam->OnTriggerEnter(*enemyCollider);  // left and came back
  StepSeconds(0.1f);
  slam->OnTriggerEnter(*enemyCollider);  // too late
  StepSeconds(0.1f);
  // One hit of 7 from 100; counting all three touches would have left 79.
  EXPECT_FLOAT_EQ(enemyHealth->currentEnergy, 93.f);
  // Gravity is off, so the speed is exactly one kick; two would double it.
  EXPECT_NEAR(enemy->GetComponent<Rigidbody>()->velocity().y, HitToGround::kUpKick, 1e-3f);
  EXPECT_FLOAT_EQ(car->GetComponent<Health>()->currentEnergy, carEnergy);
  EXPECT_NEAR(car->rBody->velocity().y, 0.f, 1e-4f);
}

// ---- setters reached by name -------------------------------------------------------------------------

TEST_F(SkillsTest, CatalogueSettersReachTheItemsByName) {
  // Calls the setters through their registered names, as the loadout and the in-level upgrades do.
  // Each "Temp" call follows its base call in the table, because it raises the value already set.
  Vehicle* car = PlayerCar();
  auto* boost = Mount<VehicleBoost>(car, "Boost");
  auto* strike = Mount<AirStrikeSkill>(car, "AirStrike");
  auto* magnet = Mount<MagnetSkill>(car, "Magnet");
  auto* mines = Mount<PlaceMineSkill>(car, "Mines");
  auto* ball = Mount<WreckingBall>(car, "Ball");
  struct Call {
    Object* item;
    const char* method;
    float value;
  } calls[] = {
      {boost, "SetSpeed", 30.f},   {boost, "SetSpeedTemp", 10.f},    {boost, "SetCooldown", 50.f},
      {boost, "SetCooldownTemp", 25.f}, {boost, "SetCapacity", 120.f}, {boost, "SetCapacityTemp", 50.f},
      {strike, "SetDamage", 3.5f},   {strike, "SetDamageTemp", 50.f}, {strike, "SetCooldown", 10.f},
      {magnet, "SetRange", 8.f},     {magnet, "SetRangeTemp", 25.f},  {magnet, "SetCooldown", 10.f},
      {mines, "SetDamage", 20.f},    {mines, "SetDamageTemp", 10.f},  {mines, "SetCooldown", 10.f},
      {ball, "SetDamage", 10.f},     {ball, "SetDamageTemp", 20.f},
  };
  // The method's name goes with the check, so a failure tells which registration is at fault.
  for (const Call& c : calls) EXPECT_TRUE(CallFloatMethod(c.item, c.method, c.value)) << c.method;
  EXPECT_NEAR(car->topTurboSpeed, 33.f, 1e-4f);
  EXPECT_NEAR(car->turboCooldown, 0.4f, 1e-5f);
  EXPECT_NEAR(car->turboCapacity, 180.f, 1e-4f);
  EXPECT_EQ(strike->currentRocketCount(), 6);  // 4 raised by half
  // The base of 8 raised by a quarter; likewise the mines' 20 becomes 22 and the ball's 10 becomes
  // 12.
  EXPECT_NEAR(magnet->currentRange(), 10.f, 1e-5f);
  EXPECT_NEAR(mines->currentDamage(), 22.f, 1e-4f);
  EXPECT_NEAR(ball->damage, 12.f, 1e-4f);
}

// ---- allocation --------------------------------------------------------------------------------------

TEST_F(DroneTest, FollowingRammingAndMineTouchesAllocateNothingOnceWarm) {
  // Repeats the calls that run during play and requires that they allocate no memory once buffers
  // have grown. The touches are chosen to end without a hit or an explosion: the combatant is on
  // the car's side, and the passer carries no "Enemy" tag.
  ASSERT_NE(Launch(), nullptr);
  auto* bar = Mount<BullBar>(car, "BullBar");
  bar->active = true;
  Collider* friendly = Combatant("Player", {0, 0, 40});
  GameObject* mineObject = Node("Mine", {0, 0, 60});
  mineObject->AddComponent<SphereCollider>()->isTrigger = true;
  auto* mine = mineObject->AddComponent<LandMine>();
  Collider* passer = Node("Passer", {0, 0, -60})->AddComponent<BoxCollider>();
  auto frame = [&](int i) {
    // The car drives a circle, so the drone keeps chasing and hovering in turn.
    float a = static_cast<float>(i) * 0.02f;
    car->transform().set_position({30.f * std::sin(a), 0, 30.f * std::cos(a)});
    bar->OnTriggerEnter(*friendly);
    mine->OnTriggerEnter(*passer);
    Step();
  };
  // Two seconds of warm-up outside the scope, so first-time allocations are not counted.
  for (int i = 0; i < 120; ++i) frame(i);
  testing::AllocationScope scope;
  // Ends at frame 600, which is 10 s and half of the drone's life, so the drone is still there for
  // the last check.
  for (int i = 120; i < 600; ++i) frame(i);
  EXPECT_EQ(scope.count(), 0u);
  EXPECT_EQ(FindObjectsOfType<Drone>().size(), 1u);
}

// ---- shipped templates -------------------------------------------------------------------------------

class ShippedGearTest : public SkillsTest {
 protected:
  // Uses the templates from the project's asset folder instead of ones built in code, and turns
  // gravity back on, so these tests check the data as well as the classes. The ground's top face
  // is again at y = 0.
  void SetUp() override {
    SkillsTest::SetUp();
    Resources::SetRoot(fs::path(IH_SOURCE_DIR) / "assets");
    Physics::set_gravity({0, -9.81f, 0});
    MakeEffects();
    auto* ground = Node("Ground", {0, -0.5f, 0});
    ground->set_tag("Ground");
    ground->AddComponent<BoxCollider>()->size = {200, 1, 200};
    car = PlayerCar({0, 0.5f, 0});
    Step();
  }
  // The item template mounted on the car the way its slot does it.
  template <typename T>
  T* Mount(const char* name, Vector3 local = {0, 1, 0}) {
    // Hides the base fixture's Mount: it copies a loaded template, and the item is then looked for
    // on the copy's root object.
    auto* model = Resources::Load<GameObject>(std::string("templates/equipment/") + name);
    EXPECT_NE(model, nullptr) << name;
    // The fatal ASSERT checks only work in functions that return nothing, so this one notes the
    // failure and hands back null for the caller to stop on.
    if (!model) return nullptr;
    GameObject* mount = Node("Mount", {}, &car->transform());
    mount->transform().set_localPosition(local);
    GameObject* made = Instantiate(*model, &mount->transform());
    T* item = made->GetComponent<T>();
    EXPECT_NE(item, nullptr) << name;
    return item;
  }

  Vehicle* car = nullptr;
};

// First checks that each template has its references filled in, then runs all five skills at once
// and looks for error messages. The references are asserted before use, since a missing one would
// otherwise surface as a crash or as a skill that quietly does nothing.
TEST_F(ShippedGearTest, EverySkillTemplateIsWiredAndFiresWithoutErrors) {
  auto* strike = Mount<AirStrikeSkill>("AirStrike");
  ASSERT_TRUE(strike && strike->targetProjectorTemplate && strike->rocketTemplate);
  EXPECT_TRUE(strike->rocketTemplate->explosionEffectTemplate);
  strike->SetDamage(2.f);
  auto* drones = Mount<DroneSkill>("Drone");
  ASSERT_TRUE(drones && drones->droneTemplate);
  const Drone& model = *drones->droneTemplate;
  // Read from the template, not from a launched drone, so the wiring is judged before anything
  // runs.
  EXPECT_EQ(model.props.size(), 4u);
  EXPECT_TRUE(model.barrel && model.source && model.target && model.bulletTemplate);
  auto* mines = Mount<PlaceMineSkill>("Mines", {0, 1, -2});
  ASSERT_TRUE(mines && mines->landMineTemplate && mines->landMineTemplate->explosionEffectTemplate);
  auto* shield = Mount<ShieldSkill>("Shield");
  ASSERT_TRUE(shield && shield->powerArea);
  EXPECT_FALSE(shield->powerArea->activeSelf()) << "down until the skill runs";
  auto* magnet = Mount<MagnetSkill>("Magnet");
  ASSERT_NE(magnet, nullptr);
  Step();

  for (VehicleItemBase* skill : std::initializer_list<VehicleItemBase*>{strike, drones, mines, shield, magnet})
    skill->StateListener(kStart);
  EXPECT_TRUE(shield->powerArea->activeSelf());
  EXPECT_EQ(FindObjectsOfType<Drone>().size(), 1u);
  ASSERT_EQ(FindObjectsOfType<LandMine>().size(), 1u);
  EXPECT_NEAR(FindObjectsOfType<LandMine>()[0]->transform().position().y, 0.f, 1e-3f);
  // Longer than the 2.25 s after which a strike was over in the air strike test.
  StepSeconds(2.5f);
  EXPECT_EQ(strike->currentTarget(), nullptr) << "struck and done";
  shield->StateListener(kEnd);
  StepSeconds(1.f);
  // Leaves out the first letter so that both "Error" and "error" match.
  EXPECT_FALSE(log_->Contains("rror")) << "no errors";
}

TEST_F(ShippedGearTest, TheWreckingBallHangsOnItsChainAndFollowsTheCar) {
  auto* ball = Mount<WreckingBall>("WreckingBall", {0, 0.5f, -1.6f});
  ASSERT_TRUE(ball && ball->firstChain);
  // The Health sits on the swinging part, so its transform serves below as the position of the
  // ball's head.
  Health* health = ball->GetComponentInChildren<Health>();
  ASSERT_NE(health, nullptr);
  ball->SetHealth(60.f);
  Step();
  ASSERT_EQ(ball->firstChain->connectedBody(), car->rBody.get());
  ball->active = true;  // as the player's car switches its items on
  Transform& head = health->transform();
  // Time for the head to fall and settle before its place is judged.
  StepSeconds(2.f);
  float reach = Vector3::Distance(head.position(), ball->transform().position());
  EXPECT_LT(reach, 3.5f) << "held by the chain";
  EXPECT_GT(head.position().y, -0.5f) << "resting on the ground, not through it";
  for (int i = 0; i < 120; ++i) {
    // 0.15 units a frame is 9 units per second, so the 120 frames carry the car 18 units.
    car->rBody->MovePosition(car->rBody->position() + Vector3{0, 0, 0.15f});
    Step();
  }
  EXPECT_GT(head.position().z, car->transform().position().z - 6.f) << "dragged along";
  EXPECT_LT(Vector3::Distance(head.position(), ball->transform().position()), 3.5f);

  // More than the 60 set above, so the ball breaks off at once.
  health->Hit(Vector3::zero(), 100.f);
  EXPECT_EQ(ball->firstChain->connectedBody(), nullptr);
  EXPECT_EQ(ball->transform().parent(), nullptr);
  for (int i = 0; i < 120; ++i) {
    car->rBody->MovePosition(car->rBody->position() + Vector3{0, 0, 0.15f});
    Step();
  }
  // The car drives another 18 units; a head still on its chain would have stayed within the 6
  // units allowed above.
  EXPECT_GT(Vector3::Distance(head.position(), car->transform().position()), 8.f) << "left behind once broken off";
  EXPECT_FALSE(log_->Contains("rror"));
}

TEST_F(ShippedGearTest, TheBullbarsAndBoostsCarryTheirItems) {
  for (const char* name : {"BullBarSteel", "BullBarSpiked"}) {
    auto* bar = Mount<BullBar>(name, {0, 0.5f, 1.6f});
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->health(), nullptr) << name;
    auto* trigger = bar->GetComponent<Collider>();
    ASSERT_NE(trigger, nullptr) << name;
    EXPECT_TRUE(trigger->isTrigger);
    EXPECT_EQ(trigger->attachedRigidbody(), car->rBody.get()) << "a shape of the car's body";
    // The air strike comes down on the car: its rockets must pass the car's own gear.
    auto* rocketModel = Resources::Load<GameObject>("templates/equipment/AirStrikeRocket");
    ASSERT_NE(rocketModel, nullptr);
    Bullet* rocket = Instantiate(*rocketModel, Vector3{0, 5, 0}, Quaternion::identity())->GetComponent<Bullet>();
    // The same setting and owner tag that the air strike gives its rockets.
    rocket->friendlyFire = false;
    rocket->Init(Vector3::zero(), 100.f, "Player");
    float energy = bar->health()->currentEnergy;
    // Called directly with the bar's trigger. The rocket must neither take energy from the bar nor
    // be used up by it, or it would never reach its target.
    rocket->OnTriggerEnter(*trigger);
    EXPECT_FLOAT_EQ(bar->health()->currentEnergy, energy) << name;
    EXPECT_FALSE(rocket->spent()) << name;
  }
  for (const char* name : {"NitroBoost", "NitroBoostPro"}) EXPECT_NE(Mount<VehicleBoost>(name), nullptr);
}

TEST_F(ShippedGearTest, ABullbarRammingAnEnemyAtSpeedHitsItOnceThroughTheCarsBody) {
  Physics::set_gravity(Vector3::zero());
  auto* bar = Mount<BullBar>("BullBarSteel", {0, 0, 1.6f});
  ASSERT_NE(bar, nullptr);
  bar->SetDamage(5.f);
  bar->active = true;
  GameObject* enemy = Node("Soldier", {0, 0.5f, 8});
  enemy->set_tag("Enemy");
  enemy->AddComponent<Warrior>();
  // Kinematic, so the impact does not push him along in front of the bar.
  enemy->AddComponent<Rigidbody>()->isKinematic = true;
  enemy->AddComponent<BoxCollider>()->size = {0.6f, 1.8f, 0.6f};
  auto* h = enemy->AddComponent<Health>();
  h->fullEnergy = h->currentEnergy = 100.f;
  Step();
  // 0.4 units per physics step is 20 units per second.
  for (int i = 0; i < 60; ++i) {
    car->rBody->MovePosition(car->rBody->position() + Vector3{0, 0, 0.4f});
    // A tick of 0.02 s instead of the usual 1/60 keeps the move and the physics step equal, which
    // makes the speed exactly 20.
    world_->Tick(0.02f);
  }
  // One hit is a fifth of 20 plus 5, which is 9; a second would bring it to 18, far outside the
  // half unit allowed.
  EXPECT_NEAR(100.f - h->currentEnergy, 20.f * 0.2f + 5.f, 0.5f);
}

}  // namespace
}  // namespace ih
