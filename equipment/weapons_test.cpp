// Guns, projectiles and the equipment base on the smallest scenes that show them: a kinematic stand-in for
// the player's car, plain enemies registered with a bare level, and bullet and blast templates built here.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "enemies/testing/EnemyScene.h"
#include "engine/core/DataDir.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/testing/AllocCounter.h"
#include "engine/testing/ScratchDir.h"
#include "equipment/AirStrikeSkill.h"
#include "equipment/Bullet.h"
#include "equipment/ConstantMachineGun.h"
#include "equipment/ExplosionEffect.h"
#include "equipment/Granade.h"
#include "equipment/HomingMissile.h"
#include "equipment/MachineGun.h"
#include "equipment/SideMachineGun.h"
#include "game/Lazy.h"
#include "game/Level.h"
#include "game/ParticleManager.h"
#include "vehicle/Health.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleJoystick.h"
#include "vehicle/Warrior.h"

namespace ih {
namespace {

namespace fs = std::filesystem;
using enemytest::AddCube;
using enemytest::EmptyLevel;
using enemytest::MakeEffects;
using enemytest::Node;
using enemytest::PlayerCar;
using enemytest::Template;
using enemytest::TemplateChild;

// Fires guns in a small simulated world and checks the shots, damage, blasts and heat that follow.
// Each test gets a fresh world, empty level, effects manager and scratch preferences folder. It
// builds a gun with MountGun, usually gives it a template from ShotTemplate, then calls Fire
// directly or sets the gun active and ticks frames of this length. Results are read back from live
// bullets and blasts, Health values and the count of effects. Physics runs in steps of 0.02 s,
// longer than a frame, so one tick may hold no physics step while two hold at least one.
constexpr float kFrame = 1.f / 60.f;

class WeaponsTest : public ::testing::Test {
 protected:
  // The effects manager and the level come last because their objects live in the world made just
  // before. If the store fails to open, the assertion leaves early; GoogleTest then skips the test
  // body but still runs TearDown, where resetting a null world_ does nothing.
  void SetUp() override {
    Log::SetConsole(std::getenv("IH_TEST_LOG") != nullptr);
    dir_ = ih::testing::ScratchDir("weapons");
    DataDir::Set(dir_.string());
    ASSERT_TRUE(Prefs::Open(dir_.string()));
    Time::set_timeScale(1.f);
    Random::InitState(5);
    log_ = std::make_unique<LogCapture>();
    world_ = std::make_unique<World>();
    Physics::set_gravity(Vector3::zero());
    effects = MakeEffects();
    level = EmptyLevel();
  }
  // The world goes first, so objects that log or save while being destroyed still find the capture
  // and the store. The store closes before its folder is removed.
  void TearDown() override {
    world_.reset();
    log_.reset();
    Prefs::Close();
    DataDir::Set("");
    fs::remove_all(dir_);
  }

  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) world_->Tick(kFrame);
  }
  // Rounds to whole frames: 0.08 s is 4.8 frames and runs as 5, about 0.083 s. This matters when a
  // check sits close to a time limit.
  void StepSeconds(float seconds) { Step(static_cast<int>(std::lround(seconds * 60.f))); }

  // A straight shot template: kinematic body, small trigger, no acceleration unless asked.
  template <typename T = Bullet>
  T* ShotTemplate(float speed, float incrementSpeed = 0.f, bool kinematic = true) {
    GameObject* t = Template("Shot");
    t->set_tag("Bullet");
    auto* body = t->AddComponent<Rigidbody>();
    body->isKinematic = kinematic;
    body->useGravity = false;
    auto* trigger = t->AddComponent<SphereCollider>();
    trigger->isTrigger = true;
    trigger->radius = 0.2f;
    T* shot = t->AddComponent<T>();
    shot->speed = speed;
    shot->incrementSpeed = incrementSpeed;
    return shot;
  }

  ExplosionEffect* BlastTemplate(float radius = 3.f) {
    GameObject* t = Template("Blast");
    auto* trigger = t->AddComponent<SphereCollider>();
    trigger->isTrigger = true;
    trigger->radius = radius;
    auto* blast = t->AddComponent<ExplosionEffect>();
    blast->triggerCollider = trigger;
    return blast;
  }

  // A plain enemy in `state`, registered with the level, its box on the object that carries its health.
  EnemyBase* Enemy(Vector3 at, EnemyState state = EnemyState::Chase, float energy = 100.f) {
    GameObject* g = Node("Enemy", at);
    g->set_tag("Enemy");
    g->AddComponent<BoxCollider>();
    g->AddComponent<Health>()->fullEnergy = energy;
    auto* e = g->AddComponent<EnemyBase>();
    e->state = state;
    // Nothing here takes the entry out again when the enemy is destroyed, so tests that loop over
    // rows clear the list themselves.
    level->enemies.emplace_back(e);
    return e;
  }

  // A gun the way a slot mounts it: on a node under `parent` (the car, or nothing for a turret's gun), with
  // its barrel pointing along the parent's forward direction.
  template <typename Gun>
  Gun* MountGun(Transform* parent, Vector3 at = {}) {
    GameObject* g = Node("Gun", at, parent);
    // Under a parent `at` is an offset in the parent's space; without one it stays the world
    // position given to Node.
    if (parent) g->transform().set_localPosition(at);
    Gun* gun = g->AddComponent<Gun>();
    auto* barrel = Node("Barrel", {}, &g->transform());
    barrel->transform().set_localPosition({});
    // The branch is chosen at compile time and the other is never instantiated, so `barrels` and
    // `barrel` need not both exist on a gun type.
    if constexpr (std::is_same_v<Gun, SideMachineGun>) {
      gun->barrels.emplace_back(&barrel->transform());
    } else {
      gun->barrel = &barrel->transform();
    }
    if constexpr (std::is_same_v<Gun, MachineGun>) {
      gun->source = &g->transform();
      auto* aim = Node("Aim", {}, &g->transform());
      gun->target = &aim->transform();
    }
    return gun;
  }

  // Finds subclasses such as Granade too. Templates stay out of the result: tests expect an empty
  // list before the first shot although a template is already built.
  static std::vector<Bullet*> Shots() { return FindObjectsOfType<Bullet>(); }
  // A played effect shows up as a child of the manager, so tests compare the count before and
  // after.
  int EffectsPlayed() const { return static_cast<int>(effects->transform().childCount()); }

  std::unique_ptr<LogCapture> log_;
  std::unique_ptr<World> world_;
  ParticleManager* effects = nullptr;
  Level* level = nullptr;

 private:
  fs::path dir_;
};

// ---- setters reached by name --------------------------------------------------------------------------

TEST_F(WeaponsTest, CatalogueSettersReachTheGunsByNameWithTheirFormulas) {
  auto* mg = MountGun<MachineGun>(nullptr);
  auto* fixed = MountGun<ConstantMachineGun>(nullptr);
  auto* side = MountGun<SideMachineGun>(nullptr);
  auto* strike = Node("AirStrike")->AddComponent<AirStrikeSkill>();
  struct Case {
    Object* item;
    const char* method;
    float value;
    std::function<float()> read;
    float expected;
  } cases[] = {
      {mg, "SetFireRate", 60.f, [&] { return mg->fireRate; }, 0.5f},
      {mg, "SetFireRateTemp", 25.f, [&] { return mg->fireRate; }, 0.4f},
      {mg, "SetFireRate", 100.f, [&] { return mg->fireRate; }, 0.1f},
      {mg, "SetRange", 50.f, [&] { return mg->currentRange(); }, 18.f},
      {mg, "SetRangeTemp", 50.f, [&] { return mg->currentRange(); }, 27.f},
      {mg, "SetDamage", 80.f, [&] { return mg->fireRate + mg->currentRange(); }, 27.1f},
      {fixed, "SetFireRate", 60.f, [&] { return fixed->fireRate; }, 0.5f},
      {fixed, "SeRange", 10.f, [&] { return fixed->currentRange(); }, 33.f},
      {side, "SetRange", 10.f, [&] { return side->currentRange(); }, 33.f},
      {side, "SetRangeTemp", 10.f, [&] { return side->currentRange(); }, 36.3f},
      {side, "SetDamage", 20.f, [&] { return side->currentRange(); }, 36.f},
      {side, "SetFireRate", 60.f, [&] { return side->currentFireRate(); }, SideMachineGun::kCoolestRate},
      {side, "SetFireRateTemp", 60.f, [&] { return side->currentFireRate(); }, SideMachineGun::kCoolestRate},
      // Rocket counts round halves to even.
      {strike, "SetDamage", 2.5f, [&] { return float(strike->currentRocketCount()); }, 2.f},
      {strike, "SetDamage", 3.5f, [&] { return float(strike->currentRocketCount()); }, 4.f},
  };
  // Rows run in order and share the guns, so later ones build on earlier ones. SetRange(50) gives
  // 8 + 0.2 x 50 = 18, and SetRangeTemp(50) raises that by half to 27. The aiming gun's SetDamage
  // row then reads fire rate plus range, 0.1 + 27 = 27.1, to show that neither moved.
  for (const Case& c : cases) {
    ASSERT_TRUE(CallFloatMethod(c.item, c.method, c.value)) << c.method;
    EXPECT_NEAR(c.read(), c.expected, 1e-4f) << c.method << "(" << c.value << ")";
  }
  // The fixed gun's range setter keeps the catalogue's spelling; the usual name is not there.
  EXPECT_FALSE(CallFloatMethod(fixed, "SetRange", 10.f));
  EXPECT_NEAR(fixed->currentRange(), 33.f, 1e-4f);
}

// ---- the equipment base -------------------------------------------------------------------------------

TEST_F(WeaponsTest, AFireButtonGunIsSilentBeforeTheFirstPressAndAfterRelease) {
  Vehicle* car = PlayerCar({0, 0.5f, 0});
  auto* stick = Node("Controls")->AddComponent<VehicleJoystick>();
  auto* gun = MountGun<ConstantMachineGun>(&car->transform(), {0, 1, 1});
  gun->activateWithFireButton = true;
  // Shots with no speed never run out of range, and the oldest is about 1.5 s old at the final
  // count, short of the three-second lifetime. None has disappeared by then, so the counts at and
  // after release can be compared.
  gun->bulletTemplate = ShotTemplate(0.f);
  gun->fireRate = 0.1f;
  StepSeconds(1.f);
  EXPECT_TRUE(Shots().empty()) << "nothing before the first press";

  stick->OnFireButtonPointerDown();
  StepSeconds(0.5f);
  size_t held = Shots().size();
  EXPECT_GE(held, 4u);
  stick->OnFireButtonPointerUp();
  StepSeconds(1.f);
  EXPECT_EQ(Shots().size(), held) << "no shot after release";
}

TEST_F(WeaponsTest, ASecondImpactRestartsTheFlashAndTheColoursReturnAfterTheLast) {
  auto* item = Node("Bar")->AddComponent<VehicleItemBase>();
  auto* shell = Node("Shell", {}, &item->transform());
  AddCube(*shell);
  auto* renderer = shell->GetComponent<MeshRenderer>();
  Color paint = renderer->material()->color;
  // White is the flash colour, so a shell painted white could not show whether the flash came or
  // went.
  ASSERT_NE(paint, Color::white());

  item->Impact();
  EXPECT_EQ(renderer->material()->color, Color::white());
  StepSeconds(0.05f);
  // This impact arrives while the shell is still white. White must not be taken as the colour to
  // go back to, and the end of the first flash must not cut this one short.
  item->Impact();
  StepSeconds(0.08f);
  EXPECT_EQ(renderer->material()->color, Color::white()) << "0.13 s after the first, 0.08 s after the second";
  StepSeconds(0.05f);
  EXPECT_EQ(renderer->material()->color, paint);
}

// ---- picking a target ---------------------------------------------------------------------------------

TEST_F(WeaponsTest, TheAimingGunPicksOnlyEnemiesBeyondSixAndStrictlyInsideItsRange) {
  struct Case {
    float distance;
    float range;
    EnemyState state;
    bool picked;
  } cases[] = {
      {5.f, 30.f, EnemyState::Chase, false},  // too close
      {7.f, 30.f, EnemyState::Chase, true},
      {7.f, 30.f, EnemyState::Look, true},
      {7.f, 30.f, EnemyState::None, false},
      {7.f, 30.f, EnemyState::Dead, false},
      {20.f, 20.f, EnemyState::Chase, false},  // exactly at range
      {19.9f, 20.f, EnemyState::Chase, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.distance << " units, range " << c.range);
    level->enemies.clear();
    EnemyBase* enemy = Enemy({c.distance, 0, 0}, c.state);
    auto* gun = MountGun<MachineGun>(nullptr);
    gun->active = true;
    // Range is reached through its setter, as the catalogue sets it.
    gun->SetRange((c.range - 8.f) / 0.2f);
    Step(2);
    EXPECT_EQ(gun->targetEnemy.get(), c.picked ? &enemy->transform() : nullptr);
    DestroyImmediate(&gun->gameObject());
    DestroyImmediate(&enemy->gameObject());
  }
}

TEST_F(WeaponsTest, AGunWithoutAVehicleShootsWithItsOwnTagAndNoInheritedSpeed) {
  EnemyBase* enemy = Enemy({0, 1, 40});  // out of range
  auto* gun = MountGun<MachineGun>(nullptr, {0, 1, 0});
  gun->gameObject().set_tag("Player");
  gun->bulletTemplate = ShotTemplate(30.f);
  gun->active = true;
  StepSeconds(1.f);
  EXPECT_TRUE(Shots().empty());
  enemy->transform().set_position({0, 1, 12});
  StepSeconds(0.32f);
  ASSERT_EQ(gun->targetEnemy.get(), &enemy->transform());
  std::vector<Bullet*> shots = Shots();
  ASSERT_FALSE(shots.empty()) << "the cooldown ran on while there was no target, so it fires at once";
  EXPECT_EQ(shots[0]->ownerTag, "Player");
  EXPECT_FLOAT_EQ(shots[0]->speed, 30.f);
  // A shot at 30 units per second needs about 0.4 s for the 12 units, so one second leaves time
  // for a hit if the barrel has turned.
  StepSeconds(1.f);
  EXPECT_LT(enemy->health->currentEnergy, 100.f) << "the aim turns the barrel onto the enemy";
  EXPECT_NEAR(gun->target->position().z, 12.f, 1e-3f) << "the aim point sits on the enemy";
}

TEST_F(WeaponsTest, AnInactiveAimingGunNeitherFiresNorRetargets) {
  EnemyBase* enemy = Enemy({0, 0, 12});
  auto* gun = MountGun<MachineGun>(nullptr);
  gun->bulletTemplate = ShotTemplate(30.f);
  StepSeconds(1.f);
  EXPECT_EQ(gun->targetEnemy.get(), nullptr);
  EXPECT_TRUE(Shots().empty());
  gun->active = true;
  StepSeconds(0.4f);
  ASSERT_EQ(gun->targetEnemy.get(), &enemy->transform());
  gun->active = false;
  enemy->transform().set_position({0, 0, 3});  // now too close to pick
  // At three units this enemy is no longer a valid pick, so a gun that went on searching would not
  // keep it.
  StepSeconds(1.f);
  EXPECT_EQ(gun->targetEnemy.get(), &enemy->transform()) << "an inactive gun keeps its last target";
}

// ---- bullets ------------------------------------------------------------------------------------------

TEST_F(WeaponsTest, ABulletAddsTheShootersSpeedToItsOwn) {
  Vehicle* car = PlayerCar({0, 0.5f, 0});
  car->rBody->isKinematic = false;
  car->rBody->useGravity = false;
  Step();
  auto* gun = MountGun<ConstantMachineGun>(&car->transform(), {0, 1, 2});
  gun->bulletTemplate = ShotTemplate(40.f);
  Step(2);
  // Set right before Fire, with no tick between, so the gun sees exactly 20: the shot's 40 plus
  // the car's 20 make the 60 expected below.
  car->rBody->set_velocity({0, 0, 20});
  gun->Fire();
  std::vector<Bullet*> shots = Shots();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_FLOAT_EQ(shots[0]->speed, 60.f);
  EXPECT_EQ(shots[0]->ownerTag, "Player");
  EXPECT_EQ(shots[0]->transform().parent(), nullptr) << "detached from the barrel";
}

TEST_F(WeaponsTest, ABulletEndsBeyondItsRangeSilentlyOrAfterThreeSecondsWithABlast) {
  struct Case {
    float seconds;  // of range: the fixed gun's SeRange value
    float speed;
    float rangeValue;
    bool exploded;
  } cases[] = {
      {1.f, 40.f, 0.f, false},   // range 30 reached in 0.75 s
      {3.f, 5.f, 20.f, true},    // range 36 not reached in 3 s
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "speed " << c.speed);
    auto* gun = MountGun<ConstantMachineGun>(nullptr);
    gun->SeRange(c.rangeValue);
    Bullet* shot = ShotTemplate(c.speed);
    // The silent row gets a blast template too, so finding no blast there is a result and not just
    // a lack of one to play.
    shot->explosionEffectTemplate = BlastTemplate();
    gun->bulletTemplate = shot;
    int effectsBefore = EffectsPlayed();
    gun->Fire();
    // Ref turns false once the bullet is destroyed, which is what ends the loop below; a raw
    // pointer would dangle.
    Ref<Bullet> bullet = Shots()[0];
    float travelled = 0.f;
    float flown = 0.f;
    // The last place it was seen alive.
    while (bullet && flown < 4.f) {
      // Read before the tick, since the position is gone once the bullet ends. The gun stands at
      // the origin, so the magnitude is the distance flown.
      travelled = bullet->transform().position().magnitude();
      Step();
      flown += kFrame;
    }
    EXPECT_FALSE(bullet);
    // The first row covers its 30 units at 40 per second in 0.75 s. The second would need 7.2 s
    // for 36 units at 5 per second, so the three-second lifetime ends it after about 15 units.
    EXPECT_NEAR(flown, c.seconds > 1.f ? 3.f : 0.75f, 0.05f);
    if (c.exploded) {
      EXPECT_EQ(FindObjectsOfType<ExplosionEffect>().size(), 1u);
      EXPECT_EQ(EffectsPlayed(), effectsBefore + 1);
    } else {
      // Gone on the step that took it past 30, and not before.
      EXPECT_LE(travelled, 30.f + 1e-3f);
      // One physics step moves the shot 40 x 0.02 = 0.8 units, so the last position seen must lie
      // within 0.8 of the limit, plus one percent of that step for rounding.
      EXPECT_GT(travelled, 30.f - c.speed * 0.02f * 1.01f);
      EXPECT_TRUE(FindObjectsOfType<ExplosionEffect>().empty());
      EXPECT_EQ(EffectsPlayed(), effectsBefore);
    }
    DestroyImmediate(&gun->gameObject());
  }
}

TEST_F(WeaponsTest, ABulletHitsLivingTargetsAndPassesThroughInertDeadAndFriendlyOnes) {
  struct Case {
    const char* what;
    std::function<Health*()> place;  // the target 5 units ahead of the barrel
    bool hit;
  } cases[] = {
      {"chasing enemy", [&] { return Enemy({0, 1, 5})->GetComponent<Health>(); }, true},
      {"inert enemy", [&] { return Enemy({0, 1, 5}, EnemyState::None)->GetComponent<Health>(); }, false},
      {"dead enemy", [&] { return Enemy({0, 1, 5}, EnemyState::Dead)->GetComponent<Health>(); }, false},
      {"same side",
       [&] {
         GameObject* g = Node("Ally", {0, 1, 5});
         g->set_tag("Player");
         g->AddComponent<BoxCollider>();
         return g->AddComponent<Health>();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Health* health = c.place();
    health->fullEnergy = health->currentEnergy = 100.f;
    auto* gun = MountGun<ConstantMachineGun>(nullptr, {0, 1, 0});
    gun->gameObject().set_tag("Player");
    Bullet* shot = ShotTemplate(20.f);
    shot->damage = 7.f;
    gun->bulletTemplate = shot;
    Step();
    gun->Fire();
    Ref<Bullet> bullet = Shots()[0];
    // In 0.6 s the shot covers about 12 units, so one that the target at 5 did not stop ends up
    // well beyond z = 6.
    StepSeconds(0.6f);
    EXPECT_FLOAT_EQ(health->currentEnergy, c.hit ? 93.f : 100.f);
    EXPECT_EQ(bool(bullet), !c.hit) << "a hit explodes the bullet; anything else lets it fly on";
    if (bullet) {
      EXPECT_GT(bullet->transform().position().z, 6.f);
    }
    DestroyImmediate(&health->gameObject());
    DestroyImmediate(&gun->gameObject());
    // A bullet that flew on would still be found by Shots() in the next row, which takes the first
    // entry as its own.
    if (bullet) DestroyImmediate(&bullet->gameObject());
    level->enemies.clear();
  }
}

TEST_F(WeaponsTest, WithFriendlyFireABulletStillSparesItsShooterButHitsItsSide) {
  Vehicle* car = PlayerCar({0, 0.5f, 0});
  car->rBody->isKinematic = false;  // a driven car: a body the bullet's trigger meets
  car->GetComponent<Health>()->currentEnergy = 100.f;
  GameObject* ally = Node("Ally", {0, 0.5f, 6});
  ally->set_tag("Player");
  ally->AddComponent<BoxCollider>();
  auto* allyHealth = ally->AddComponent<Health>();
  allyHealth->fullEnergy = allyHealth->currentEnergy = 100.f;
  auto* gun = MountGun<ConstantMachineGun>(&car->transform());  // inside the car's box
  Bullet* shot = ShotTemplate(20.f);
  // With this set, sharing a tag no longer protects a target, so the shooter has to be spared for
  // being the shooter. The ally loses 5 of its 100; the car, whose box the shot starts in, loses
  // nothing.
  shot->friendlyFire = true;
  shot->damage = 5.f;
  gun->bulletTemplate = shot;
  Step();
  gun->Fire();
  StepSeconds(0.6f);
  EXPECT_FLOAT_EQ(car->GetComponent<Health>()->currentEnergy, 100.f);
  EXPECT_FLOAT_EQ(allyHealth->currentEnergy, 95.f);
}

TEST_F(WeaponsTest, AGrenadeFliesItsArcThroughEverythingAndItsBlastCarriesItsOwnDamage) {
  Enemy({0, 1, 3});
  auto* gun = MountGun<ConstantMachineGun>(nullptr, {0, 1, 0});
  // The speed of 99 must have no effect: the velocity read below is 10 forward and 15 up. The body
  // is dynamic so that it can carry that velocity.
  auto* grenade = ShotTemplate<Granade>(99.f, 0.f, false);
  // The two damages differ so that the final check can tell them apart: the blast must deal the 9
  // of `damage`, not the 1 of `explodeDamage`.
  grenade->damage = 9.f;
  grenade->explodeDamage = 1.f;
  grenade->explosionEffectTemplate = BlastTemplate();
  gun->bulletTemplate = grenade;
  Step();
  gun->Fire();
  Ref<Bullet> thrown = Shots()[0];
  Step();
  Vector3 v = thrown->GetComponent<Rigidbody>()->velocity();
  EXPECT_NEAR(v.z, 10.f, 1e-3f);
  EXPECT_NEAR(v.y, 15.f, 1e-3f);
  // With the single frame before it this makes 175 frames, about 2.92 s, just short of the
  // three-second lifetime; the nine frames after the check bring it to about 3.07 s.
  StepSeconds(2.9f);
  ASSERT_TRUE(thrown) << "contacts do not set it off";
  StepSeconds(0.15f);
  EXPECT_FALSE(thrown);
  std::vector<ExplosionEffect*> blasts = FindObjectsOfType<ExplosionEffect>();
  ASSERT_EQ(blasts.size(), 1u);
  EXPECT_FLOAT_EQ(blasts[0]->currentDamage(), 9.f);
}

// ---- the area blast -----------------------------------------------------------------------------------

TEST_F(WeaponsTest, ABlastHitsEachBodyOnceInItsFirstMomentAndNeverItsOwnSide) {
  // The rigidbody and the health sit on the root and the boxes on its children, so one body can
  // touch a trigger with several colliders. Boxes 0.5 tall are spaced 0.6 apart, which keeps them
  // separate shapes.
  auto Body = [&](const char* tag, Vector3 at, int colliders) {
    GameObject* g = Node("Body", at);
    g->set_tag(tag);
    auto* body = g->AddComponent<Rigidbody>();
    body->isKinematic = false;
    body->useGravity = false;
    for (int i = 0; i < colliders; ++i) {
      auto* part = Node("Part", {}, &g->transform());
      part->transform().set_localPosition({0.f, 0.6f * float(i), 0.f});
      part->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    }
    auto* h = g->AddComponent<Health>();
    h->fullEnergy = h->currentEnergy = 100.f;
    return h;
  };
  Health* twoParts = Body("Enemy", {1, 0, 0}, 2);  // enters twice at once
  Health* ownSide = Body("Player", {-1, 0, 0}, 1);
  Health* late = Body("Enemy", {20, 0, 0}, 1);
  Step();

  auto* gun = MountGun<ConstantMachineGun>(nullptr, {0, 0, -0.5f});
  gun->gameObject().set_tag("Player");
  Bullet* shot = ShotTemplate(0.f);
  shot->explosionEffectTemplate = BlastTemplate(3.f);
  shot->explodeDamage = 7.f;
  gun->bulletTemplate = shot;
  Step(2);
  gun->Fire();
  Shots()[0]->Explode();
  // The part-body leaves and comes back inside the gathering time.
  Step();
  // Ten units out is beyond the blast's radius of 3, so coming back makes the colliders enter a
  // second time.
  twoParts->transform().set_position({10, 0, 0});
  Step();
  twoParts->transform().set_position({1, 0, 0});
  StepSeconds(0.05f);
  // Five frames after the explosion, about 0.08 s, this body moves within the radius. It must stay
  // unharmed because the blast has stopped gathering targets by then.
  late->transform().set_position({0, 0, 1});
  StepSeconds(0.3f);

  // One hit of 7 leaves 93; counting both colliders, or the return as well, would leave 86 or
  // less.
  EXPECT_FLOAT_EQ(twoParts->currentEnergy, 93.f);
  EXPECT_NEAR(twoParts->GetComponent<Rigidbody>()->velocity().y, ExplosionEffect::kUpKick, 1e-3f);
  EXPECT_FLOAT_EQ(ownSide->currentEnergy, 100.f);
  EXPECT_FLOAT_EQ(late->currentEnergy, 100.f);
}

// ---- the side gun -------------------------------------------------------------------------------------

TEST_F(WeaponsTest, TheSideGunSlowsPerVolleyToItsCapAndCoolsAfterRelease) {
  auto* gun = MountGun<SideMachineGun>(nullptr);
  auto* second = Node("Barrel2", {}, &gun->transform());
  second->transform().set_localPosition({1, 0, 0});
  gun->barrels.emplace_back(&second->transform());
  gun->bulletTemplate = ShotTemplate(0.f);
  gun->active = true;
  Step(2);
  EXPECT_EQ(Shots().size(), 2u) << "a fresh gun fires every barrel in its first physics step";

  int volleys = 1;
  // The first volley is already fired, so counting starts at one and goes up with each rise in the
  // rate. The loop ends after twelve more rises, the last of which reaches the cap.
  float last = gun->currentFireRate();
  while (volleys < 13) {
    Step();
    if (gun->currentFireRate() > last + 1e-4f) ++volleys;
    last = gun->currentFireRate();
    if (volleys == 12) {
      EXPECT_NEAR(last, 0.49f, 1e-4f);
    }
  }
  EXPECT_FLOAT_EQ(gun->currentFireRate(), SideMachineGun::kHottestRate);
  StepSeconds(1.f);
  EXPECT_FLOAT_EQ(gun->currentFireRate(), SideMachineGun::kHottestRate);

  gun->active = false;
  float cooled = 0.f;
  // Cooling has to end at the coolest rate; the five-second bound stops the loop if it never gets
  // there.
  while (gun->currentFireRate() > SideMachineGun::kCoolestRate && cooled < 5.f) {
    Step();
    cooled += kFrame;
  }
  // 0.49 s of heat at 0.004 s per physics step of 0.02 s.
  EXPECT_NEAR(cooled, 0.49f / 0.004f * 0.02f, 0.05f);
}

// ---- homing missiles ----------------------------------------------------------------------------------

TEST_F(WeaponsTest, APlayersMissileTurnsAtItsRateTowardsItsTargetAndVanishesWhenItGoes) {
  Vehicle* car = PlayerCar({0, 0.5f, 0});
  Enemy({30, 0.5f, 0}, EnemyState::Chase, 50.f);
  // Both enemies are about equally far away on opposite sides, so distance cannot explain the
  // choice; 20 energy against 50 does.
  EnemyBase* weakest = Enemy({-30, 0.5f, 0}, EnemyState::Look, 20.f);
  Step();
  auto* gun = MountGun<ConstantMachineGun>(&car->transform(), {0, 0, 1});
  auto* missile = ShotTemplate<HomingMissile>(2.f);
  missile->explosionEffectTemplate = BlastTemplate();
  gun->bulletTemplate = missile;
  gun->Fire();
  Ref<HomingMissile> flying = FindObjectsOfType<HomingMissile>()[0];
  ASSERT_EQ(flying->target.get(), &weakest->transform()) << "the enemy with the least energy left";
  StepSeconds(0.5f);
  float turned = Vector3::Angle({0, 0, 1}, flying->transform().forward());
  // Half a second at this rate is 0.75 radians, about 43 degrees, so the missile is still turning
  // towards a target some 90 degrees to the side. The slack of 2 degrees covers one physics step
  // of turning, about 1.7.
  EXPECT_NEAR(turned, 0.75f * 57.29578f, 2.f) << "1.5 radians per second";

  int effectsBefore = EffectsPlayed();
  DestroyImmediate(&weakest->gameObject());
  Step();
  EXPECT_FALSE(flying);
  EXPECT_TRUE(FindObjectsOfType<ExplosionEffect>().empty());
  EXPECT_EQ(EffectsPlayed(), effectsBefore);
}

TEST_F(WeaponsTest, AnEnemysMissileGoesForThePlayersCar) {
  Vehicle* car = PlayerCar({0, 0.5f, 0});
  EnemyBase* shooter = Enemy({0, 0.5f, 20});
  Step();
  // This gun has no vehicle above it and is never tagged "Player", so its missile must not look
  // for a target among the enemies as the player's does.
  auto* gun = MountGun<ConstantMachineGun>(&shooter->transform(), {0, 0, -1});
  gun->bulletTemplate = ShotTemplate<HomingMissile>(2.f);
  gun->Fire();
  EXPECT_EQ(FindObjectsOfType<HomingMissile>()[0]->target.get(), &car->transform());
}

// ---- allocation ---------------------------------------------------------------------------------------

TEST_F(WeaponsTest, GunsAimingAndShotsInFlightAllocateNothingOnceWarm) {
  Vehicle* car = PlayerCar({0, 0.5f, 0});
  EnemyBase* enemy = Enemy({0, 0.5f, 15});
  Enemy({30, 0.5f, 30});
  auto* aiming = MountGun<MachineGun>(&car->transform(), {0, 1, 0});
  auto* fixed = MountGun<ConstantMachineGun>(&car->transform(), {1, 1, 0});
  auto* side = MountGun<SideMachineGun>(&car->transform(), {-1, 1, 0});
  aiming->bulletTemplate = ShotTemplate(1.f, 1.f);
  fixed->bulletTemplate = ShotTemplate(1.f, 1.f);
  side->bulletTemplate = ShotTemplate(1.f, 1.f);
  for (VehicleItemBase* gun : std::vector<VehicleItemBase*>{aiming, fixed, side}) gun->active = true;
  Step();
  // A salvo in flight, missiles included, then the guns hold fire for the measured steps.
  for (int i = 0; i < 10; ++i) {
    aiming->Fire();
    Instantiate(*ShotTemplate<HomingMissile>(1.f), &aiming->transform())->Init({}, 0.f, "Player");
  }
  Step(10);
  // Waiting 100 s between shots keeps these two from firing during the measurement while they go
  // on aiming. The side gun's rate follows its heat and not a field set here, so it is switched
  // off instead.
  aiming->fireRate = fixed->fireRate = 100.f;
  side->active = false;
  Step(10);
  // The list holds raw pointers, so nothing in it may be destroyed before the measuring loop ends.
  // The salvo is about 1.3 s old by then, under the three-second lifetime, and too slow to have
  // reached the enemy.
  std::vector<Behaviour*> stepped{aiming, fixed, side};
  for (Bullet* b : Shots()) stepped.push_back(b);
  // Three guns, ten shots fired by hand and ten missiles give at least 23 entries; the check makes
  // sure that a real salvo is measured.
  ASSERT_GE(stepped.size(), 20u);

  uint64_t allocations = 0;
  for (int i = 0; i < 60; ++i) {
    // Swaying up to 5 units to either side gives the aiming gun a moving target, so its tracking
    // is part of what is measured.
    enemy->transform().set_position({std::sin(float(i) * 0.1f) * 5.f, 0.5f, 15.f});
    Step();
    // Opened after the tick, so allocations made by the rest of the world do not count; only the
    // direct FixedUpdate calls below are measured.
    testing::AllocationScope scope;
    for (Behaviour* b : stepped)
      if (b) b->FixedUpdate();
    allocations += scope.count();
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(aiming->targetEnemy.get(), &enemy->transform());
}

}  // namespace
}  // namespace ih
