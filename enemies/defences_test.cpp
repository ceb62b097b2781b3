// Enemy weapons and behaviours, and the headquarters with its turrets and walls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "enemies/EnemyAttackBehaviour.h"
#include "enemies/EnemyCharacter.h"
#include "enemies/EnemyGunBehaviour.h"
#include "enemies/EnemyMech.h"
#include "enemies/EnemyMechGunsBehaviour.h"
#include "enemies/EnemyWeaponFlameThrower.h"
#include "enemies/EnemyWeaponGun.h"
#include "enemies/Flame.h"
#include "enemies/HQ.h"
#include "enemies/Turret.h"
#include "enemies/Wall.h"
#include "enemies/WallGroup.h"
#include "enemies/testing/EnemyScene.h"
#include "enemies/testing/EnemyTest.h"
#include "engine/anim/Animator.h"
#include "engine/reflect/Instantiate.h"
#include "engine/testing/AllocCounter.h"
#include "equipment/Bullet.h"
#include "equipment/MachineGun.h"
#include "vehicle/VehicleBodyPart.h"

namespace ih {
namespace {

using namespace enemytest;

// Builds the pieces the tests here combine: a shot goes into a gun, and a gun goes into a soldier
// when the soldier carries one. Objects are made per test, so a test may change a template's
// fields without affecting another.
class DefencesTest : public EnemyTest {
 protected:
  // A straight, fast shot with a trigger, as enemy guns fire.
  Bullet* ShotTemplate() {
    GameObject* t = Template("Shot");
    t->set_tag("Bullet");
    t->AddComponent<Rigidbody>()->useGravity = false;
    auto* c = t->AddComponent<SphereCollider>();
    // A trigger collider reports what it overlaps without pushing it, so a hit does not shove the
    // car. At speed 30 the shot crosses the 8 units between soldier and car in about 0.27 s, well
    // inside the 2 s the tests wait.
    c->radius = 0.1f;
    c->isTrigger = true;
    Bullet* b = t->AddComponent<Bullet>();
    b->speed = 30.f;
    b->incrementSpeed = 0.f;
    return b;
  }

  EnemyWeaponGun* GunTemplate() {
    GameObject* t = Template("Rifle");
    // The barrel sits half a unit ahead of the gun's origin. Aim is therefore checked from the
    // barrel's position and not from the gun's own.
    GameObject* barrel = TemplateChild(*t, "Barrel", {0, 0, 0.5f});
    auto* gun = t->AddComponent<EnemyWeaponGun>();
    gun->barrel = &barrel->transform();
    gun->bulletTemplate = ShotTemplate();
    return gun;
  }

  // A soldier without a body of its own, so it stays where it is put; it goes for the player's car.
  template <typename Behaviour>
  EnemyCharacter* Soldier(Vector3 at, float stoppingDistance, Behaviour** behaviour) {
    GameObject* t = Template("Soldier");
    t->set_tag("Enemy");
    t->AddComponent<CapsuleCollider>()->center = {0, 1, 0};
    t->AddComponent<Health>()->fullEnergy = 5.f;
    t->AddComponent<Animator>()->controller = Resources::Load<AnimatorController>("defences/anim/Shooter");
    auto* soldier = t->AddComponent<EnemyCharacter>();
    soldier->attackType = EnemyAttackType::Player;
    soldier->stoppingDistance = stoppingDistance;
    auto* b = t->AddComponent<Behaviour>();
    // The branch is discarded at compile time for other behaviours, so a type such as
    // EnemyAttackBehaviour need not have these three fields. An ordinary if would not compile for
    // it.
    if constexpr (std::is_same_v<Behaviour, EnemyGunBehaviour>) {
      b->weaponTemplate = GunTemplate();
      b->attachPoint = &TemplateChild(*t, "Hand", {0.4f, 1.2f, 0.3f})->transform();
      b->fireTriggerName = "Fire";
    }
    // The behaviour handed back is looked up on the copy, not taken from b, which belongs to the
    // template. Changing b after this point would not change the soldier in the scene.
    EnemyCharacter* made = Instantiate(*soldier, at, Quaternion::identity());
    *behaviour = made->GetComponent<Behaviour>();
    return made;
  }

  int BulletsInFlight() const {
    // A spent bullet may still exist as an object, so counting the objects alone would give too
    // many.
    int n = 0;
    for (Bullet* b : FindObjectsOfType<Bullet>())
      if (!b->spent()) ++n;
    return n;
  }
};

// ---- weapons ----

TEST_F(DefencesTest, AMechGunWithoutATargetCountsAgainInsteadOfFiring) {
  GameObject* t = Template("Mech");
  t->AddComponent<EnemyMech>();
  // The guns hang two levels below the mech, under a mount, so the behaviour has to search deeper
  // than the mech's direct children to end up with two weapons.
  GameObject* mount = TemplateChild(*t, "Top");
  for (const char* name : {"GunL", "GunR"}) {
    GameObject* g = TemplateChild(*mount, name);
    auto* gun = g->AddComponent<EnemyWeaponGun>();
    gun->bulletTemplate = ShotTemplate();
  }
  auto* mech = Instantiate(*t->GetComponent<EnemyMech>(), {0, 0, 0}, Quaternion::identity());
  auto* guns = mech->gameObject().AddComponent<EnemyMechGunsBehaviour>();
  Step();  // the mech's start initialises its behaviours
  ASSERT_EQ(guns->attachedWeapons.size(), 2u);
  auto* gun = dynamic_cast<EnemyWeaponGun*>(guns->attachedWeapons[0].get());

  // Called outside the physics step, each update counts one frame's time (1/60 s).
  auto Run = [&](int updates, float* highest) {
    // The peak is sampled after every update, because the final cooldown alone would not show
    // whether it had climbed past the firing interval in between. A null pointer skips the
    // sampling.
    for (int i = 0; i < updates; ++i) {
      guns->UpdateBehaviour();
      if (highest) *highest = std::max(*highest, gun->currentCooldown());
    }
  };
  mech->state = EnemyState::Chase;
  Run(60, nullptr);
  EXPECT_FLOAT_EQ(gun->currentCooldown(), 0.f) << "mech weapons count only while the mech looks";

  mech->state = EnemyState::Look;
  mech->attackTarget = nullptr;
  float highest = 0.f;
  Run(60, &highest);
  EXPECT_EQ(BulletsInFlight(), 0);
  EXPECT_GE(gun->currentCooldown(), 0.f) << "never parked without a target";
  // The count may pass fireRate by at most one update before it restarts, hence the extra 1/60 s.
  // The last 1e-4 absorbs float rounding.
  EXPECT_LE(highest, gun->fireRate + 1.f / 60.f + 1e-4f) << "restarted from 0 each time it was ready";

  mech->attackTarget = &Node("Target", {0, 0, 20})->transform();
  // The loop ends at the first update that produces a bullet, so a count of 2 means both guns
  // fired in that same update. Fifteen updates allow at most 0.25 s for it.
  for (int i = 0; i < 15 && BulletsInFlight() == 0; ++i) guns->UpdateBehaviour();
  EXPECT_EQ(BulletsInFlight(), 2) << "each gun fired once by itself";
  EXPECT_FLOAT_EQ(gun->currentCooldown(), 0.f);
}

TEST_F(DefencesTest, AGunAimsNoLowerThanHeightOne) {
  // Targets below height 1 are raised to it and higher ones are kept: {5, -3, 5} becomes {5, 1,
  // 5}, while {0, 4, 10} stays as it is.
  struct Case {
    Vector3 target, aimedAt;
  } cases[] = {{{0, 0, 10}, {0, 1, 10}}, {{5, -3, 5}, {5, 1, 5}}, {{0, 4, 10}, {0, 4, 10}}};
  // With the gun at height 1 its barrel starts at {0, 1, 0.5}. The first target, raised to {0, 1,
  // 10}, then lies straight ahead along {0, 0, 9.5}, so the shot must be level.
  auto* gun = Instantiate(*GunTemplate(), {0, 1, 0}, Quaternion::identity());
  gun->Init();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.target);
    // Fire is called directly, three times with no time passing between the calls. It does not
    // wait for the cooldown, so each call gives a bullet and leaves the cooldown at 0.
    gun->Fire(c.target, Vector3::zero(), "Enemy");
    Vector3 want = (c.aimedAt - gun->barrel->position()).normalized();
    EXPECT_NEAR(Vector3::Distance(gun->barrel->forward(), want), 0.f, 1e-4f);
    EXPECT_FLOAT_EQ(gun->currentCooldown(), 0.f);
  }
  EXPECT_EQ(BulletsInFlight(), 3);
}

// A carrier whose flame volume covers its own body; the flame is a body of its own so that the physics
// really reports the carrier inside it.
struct FlameScene {
  Health* carrier = nullptr;
  Flame* flame = nullptr;
};

// Puts an untimed carrier and its flame in the scene, ready for Fire. The owner's tag passed to
// the flame is fixed as "Enemy", while carrierTag sets the carrier's own tag, so the two are
// independent.
FlameScene MakeFlame(const char* carrierTag, bool friendlyFire, float duration) {
  FlameScene s;
  GameObject* carrier = Node("FlameSoldier", {0, 1, 0});
  carrier->set_tag(carrierTag);
  carrier->AddComponent<Rigidbody>()->useGravity = false;
  carrier->AddComponent<BoxCollider>();
  s.carrier = carrier->AddComponent<Health>();
  s.carrier->Init(nullptr);
  // The energy is written after Init, so these values stand whatever Init sets. Starting at 100
  // lets a test read damage as the distance from 100.
  s.carrier->fullEnergy = s.carrier->currentEnergy = 100.f;
  GameObject* volume = Node("Flame", {0, 1, 1}, &carrier->transform());
  volume->AddComponent<Rigidbody>()->isKinematic = true;
  auto* trigger = volume->AddComponent<BoxCollider>();
  // Around its centre at z 1 the volume runs from -3 to 3 in x and from -2 to 4 in z. That takes
  // in the carrier at the origin and the victims placed at z 2 and 2.5.
  trigger->size = {6, 2, 6};
  trigger->isTrigger = true;
  s.flame = volume->AddComponent<Flame>();
  s.flame->friendlyFire = friendlyFire;
  s.flame->duration = duration;
  s.flame->Init("Enemy");
  return s;
}

Health* Victim(const char* tag, Vector3 at) {
  GameObject* g = Node("Victim", at);
  g->set_tag(tag);
  // Without gravity the victim hangs where it was put and stays inside the flame for the whole
  // burst. With it, the victim would fall out of the volume, as these tests have no ground.
  g->AddComponent<Rigidbody>()->useGravity = false;
  g->AddComponent<BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
  auto* h = g->AddComponent<Health>();
  h->fullEnergy = h->currentEnergy = 100.f;
  return h;
}

TEST_F(DefencesTest, AFlameBurnsEachObjectInsideTenTimesASecondForAsLongAsABurstLasts) {
  FlameScene s = MakeFlame("Enemy", false, 1.f);
  // The two victims stand 3 units apart and do not touch. Both must lose the full amount, which a
  // tick timer shared between the objects would not give.
  Health* a = Victim("Player", {1.5f, 1, 2});
  Health* b = Victim("Player", {-1.5f, 1, 2});
  Step();
  s.flame->Fire();
  StepSeconds(1.f);
  // Ten ticks in the 1 s burst and a loss near 10 make 1 energy a tick. The tolerance of 1 allows
  // for one tick more or fewer at the ends of the burst.
  for (Health* h : {a, b}) EXPECT_NEAR(100.f - h->currentEnergy, 10.f, 1.f) << "one tick per 0.1 s each";
  EXPECT_FALSE(s.flame->burning());
  float left = a->currentEnergy;
  StepSeconds(0.5f);
  EXPECT_FLOAT_EQ(a->currentEnergy, left) << "the burst is over";
}

TEST_F(DefencesTest, AFlameSparesItsCarrierAlwaysAndItsOwnSideUnlessFriendlyFire) {
  struct Case {
    bool friendlyFire;
    const char* victimTag;
    bool burnt;
  } cases[] = {{false, "Enemy", false}, {false, "Player", true}, {true, "Enemy", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.friendlyFire << " " << c.victimTag);
    // The carrier carries the owner's tag, so friendly fire would reach it too if the rule did not.
    FlameScene s = MakeFlame("Enemy", c.friendlyFire, 0.5f);
    Health* victim = Victim(c.victimTag, {0, 1, 2.5f});
    Step();
    s.flame->Fire();
    // The wait outlasts the 0.5 s burst, so the energies are compared after the flame has stopped.
    StepSeconds(0.6f);
    EXPECT_EQ(victim->currentEnergy < 100.f, c.burnt);
    EXPECT_FLOAT_EQ(s.carrier->currentEnergy, 100.f);
    // Both objects must be gone before the next case puts new ones in the same places, or the old
    // bodies would overlap the new flame. The flame is a child of the carrier and goes with it.
    Destroy(&s.carrier->gameObject());
    Destroy(&victim->gameObject());
    Step();
  }
}

// ---- a soldier's gun ----

TEST_F(DefencesTest, ASoldiersGunShootsThroughItsFiringAnimationOnlyWhileItLooks) {
  // The soldier is 8 units from the car and cannot move. With a stopping distance of 8 it has
  // arrived, so it looks and shoots; with 2 it is still chasing after 2 s and must not have fired.
  struct Case {
    float stoppingDistance;
    bool shoots;
  } cases[] = {{8.f, true}, {2.f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stoppingDistance);
    Vehicle* car = PlayerCar({0, 0, 0});
    // Guns aim no lower than height 1, so the car needs a tall box to be hit. Centred on the car's
    // origin, a box 3 high reaches up to 1.5.
    car->GetComponent<BoxCollider>()->size = {2, 3, 4};
    EnemyGunBehaviour* gun = nullptr;
    EnemyCharacter* soldier = Soldier({0, 0, 8}, c.stoppingDistance, &gun);
    Step();
    ASSERT_NE(gun->attachedWeapon.get(), nullptr);
    EXPECT_FLOAT_EQ(soldier->animator->GetLayerWeight(EnemyGunBehaviour::kFireLayer), 1.f);
    StepSeconds(2.f);
    EXPECT_EQ(soldier->state, c.shoots ? EnemyState::Look : EnemyState::Chase);
    Health* h = car->health();
    EXPECT_EQ(h->currentEnergy < h->fullEnergy, c.shoots);
    Destroy(&soldier->gameObject());
    Destroy(&car->gameObject());
    // Bullets still flying from this case would otherwise hit the next case's car and spoil its
    // energy check.
    for (Bullet* b : FindObjectsOfType<Bullet>()) Destroy(&b->gameObject());
    Step();
  }
}

// A soldier's gun fires in two stages. When its cooldown is up it asks for a shot and parks the
// cooldown below 0; the animation's event then calls FireFromAnim, which fires and sets it back to
// 0. While parked it asks for nothing more, so a missed event leaves it waiting.
TEST_F(DefencesTest, AShotRequestedWhileTheWeaponIsHiddenIsLostAndNotAskedForAgain) {
  Vehicle* car = PlayerCar({0, 0, 0});
  EnemyGunBehaviour* behaviour = nullptr;
  Soldier({0, 0, 8}, 8.f, &behaviour);
  Step();
  auto* gun = dynamic_cast<EnemyWeaponGun*>(behaviour->attachedWeapon.get());
  ASSERT_NE(gun, nullptr);
  ASSERT_TRUE(StepUntil([&] { return gun->currentCooldown() < 0.f; }, 2.f)) << "the gun asked for a shot";
  // Hiding starts after the request and before the event, which is the one stretch in which a shot
  // can be lost. Hidden earlier, the gun might not have asked yet.
  gun->gameObject().SetActive(false);
  StepSeconds(1.f);  // the firing animation's event comes and goes
  gun->gameObject().SetActive(true);
  StepSeconds(2.f);
  EXPECT_EQ(BulletsInFlight(), 0);
  EXPECT_LT(gun->currentCooldown(), 0.f) << "still parked: no new request";
  EXPECT_FLOAT_EQ(car->health()->currentEnergy, car->health()->fullEnergy);

  // Called by hand in place of the animation's event, it shows that the parked request can still
  // be served.
  behaviour->FireFromAnim();
  EXPECT_EQ(BulletsInFlight(), 1) << "a later event fires and resets the gun";
  EXPECT_FLOAT_EQ(gun->currentCooldown(), 0.f);
}

TEST_F(DefencesTest, TheWeaponFallsOffWhenItsSoldierDies) {
  PlayerCar({0, 0, 0});
  EnemyGunBehaviour* behaviour = nullptr;
  EnemyCharacter* soldier = Soldier({0, 0, 8}, 8.f, &behaviour);
  Step();
  ASSERT_TRUE(behaviour->attachedWeapon);
  // The weapon needs a mesh under it, since it is the mesh pieces that outlive the weapon. Here
  // the stock must end up at the scene's root with a Rigidbody of its own, while the weapon object
  // is destroyed.
  AddCube(*Node("Stock", {}, &behaviour->attachedWeapon->transform()), {0.1f, 0.1f, 0.6f});
  // A Ref tests false once its object is destroyed, so these can be checked after the soldier's
  // death, where a raw pointer would dangle.
  Ref<GameObject> weapon = &behaviour->attachedWeapon->gameObject();
  Ref<MeshRenderer> stock = behaviour->attachedWeapon->GetComponentInChildren<MeshRenderer>();
  // A hit of 100 is far above the soldier's 5 energy, so it kills at once.
  soldier->health->Hit(Vector3::zero(), 100.f);
  Step();
  EXPECT_FALSE(weapon);
  ASSERT_TRUE(stock);
  EXPECT_EQ(stock->transform().parent(), nullptr);
  EXPECT_NE(stock->GetComponent<Rigidbody>(), nullptr);
  StepSeconds(10.1f);
  EXPECT_FALSE(stock) << "pieces go after 10 s";
}

// ---- jumping onto the car ----

struct JumpCar {
  Vehicle* car = nullptr;
  std::vector<Ref<VehicleBodyPart>> parts;
};

JumpCar CarWithParts(std::vector<Vector3> partOffsets, bool driver) {
  JumpCar j;
  auto* g = Node("PlayerCar");
  g->set_tag("Player");
  auto* body = g->AddComponent<Rigidbody>();
  body->useGravity = false;
  body->mass = 1000.f;
  g->AddComponent<BoxCollider>()->size = {2, 1, 4};
  // This energy is divided among the parts: with four parts each is worth 25.
  g->AddComponent<Health>()->fullEnergy = 100.f;
  int n = 0;
  for (Vector3 at : partOffsets) {
    GameObject* p = Node(("Part" + std::to_string(n++)).c_str(), at, &g->transform());
    AddCube(*p, {0.5f, 0.5f, 0.5f});
    auto* part = p->AddComponent<VehicleBodyPart>();
    part->attachPoint = &Node("Hold", at + Vector3{0, 0.5f, 0}, &p->transform())->transform();
    j.parts.emplace_back(part);
  }
  j.car = g->AddComponent<Vehicle>();
  if (driver) {
    GameObject* d = Node("Driver", {0, 0.5f, 0}, &g->transform());
    Node("Seat", {0, 0.5f, 0}, &d->transform());
    Node("Hands", {0, 1, 0}, &d->transform());
    j.car->driver = d;
  }
  // Soldiers look for the player's car here. Clearing it later is how a test takes the car away
  // from them while its object still exists.
  Lazy::playerVehicle = j.car;
  return j;
}

// A jump needs a slow car and something within 5 units to grab. A part at z 1 is about 3 from the
// soldier at z 4, and one at z -3 is about 7 away. The driver serves as the thing to grab when
// there are no parts.
TEST_F(DefencesTest, ASoldierJumpsOnlyOntoASlowCarWhosePartIsWithinReach) {
  struct Case {
    float carSpeed;
    std::vector<Vector3> parts;
    bool driver;
    EnemyState after;
    bool rides;
  } cases[] = {
      {6.f, {{0, 0.5f, 1}}, false, EnemyState::Chase, false},   // too fast
      {4.f, {{0, 0.5f, 1}}, false, EnemyState::None, true},     // slow, part within 5
      {4.f, {{0, 0.5f, -3}}, false, EnemyState::Chase, false},  // the part is out of reach
      {4.f, {}, true, EnemyState::None, true},                  // no parts: the driver
      {4.f, {}, false, EnemyState::Look, false},                // nothing to jump on: it stands
  };
  // The box is 1 high and centred at -0.5, so its top lies at height 0, where the soldier stands.
  Node("Ground", {0, -0.5f, 0})->AddComponent<BoxCollider>()->size = {100, 1, 100};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.carSpeed << " " << c.parts.size() << " " << c.driver);
    JumpCar j = CarWithParts(c.parts, c.driver);
    EnemyAttackBehaviour* attack = nullptr;
    // 4 from the car's centre and still running for a spot 1 from it (it has no body, so it stays).
    EnemyCharacter* soldier = Soldier({0, 0, 4}, 1.f, &attack);
    // The car moves sideways, and in the two frames that follow it covers about 0.13 units at
    // speed 4. The distances set up in the table therefore still hold when the jump is decided.
    j.car->rBody->set_velocity({c.carSpeed, 0, 0});
    Step(2);
    EXPECT_EQ(attack->riding(), c.rides);
    EXPECT_EQ(soldier->state, c.after);
    if (c.rides && !c.parts.empty()) {
      // A grabbed part moves from bodyParts to hiddenBodyParts at the start of the jump, before
      // any energy is lost.
      EXPECT_TRUE(j.car->bodyParts.empty());
      ASSERT_EQ(j.car->hiddenBodyParts.size(), 1u);
      EXPECT_FALSE(j.parts[0]->gameObject().activeSelf()) << "the car's own part is hidden, a copy is carried";
    }
    if (c.driver) {
      EXPECT_EQ(j.car->driver.get(), nullptr);
    }
    Destroy(&soldier->gameObject());
    Destroy(&j.car->gameObject());
    Step();
  }
}

TEST_F(DefencesTest, EachCompletedJumpCostsTheCarOnePartsShareAndTheDroppedPartGoesAfterTenSeconds) {
  Node("Ground", {0, -0.5f, 0})->AddComponent<BoxCollider>()->size = {100, 1, 100};
  // Four parts share 100 energy, so each is worth 25. Three of them are within reach of the
  // soldier, which leaves one to grab for the second jump.
  JumpCar j = CarWithParts({{0, 0.5f, 1}, {0.5f, 0.5f, 1}, {-0.5f, 0.5f, 1}, {0, 0.5f, -1}}, false);
  EnemyAttackBehaviour* attack = nullptr;
  EnemyCharacter* soldier = Soldier({0, 0, 4}, 4.f, &attack);
  Step();
  ASSERT_FLOAT_EQ(j.car->energyPerBodyPart, 25.f);
  Health* h = j.car->health();

  ASSERT_TRUE(StepUntil([&] { return attack->riding(); }, 1.f));
  float t0 = Time::time();
  Ref<GameObject> torn;
  // The carried part is a copy that is not in the car's own list, so it is the one VehicleBodyPart
  // that matches none of the saved references.
  for (VehicleBodyPart* p : FindObjectsOfType<VehicleBodyPart>())
    if (std::none_of(j.parts.begin(), j.parts.end(), [p](const Ref<VehicleBodyPart>& own) { return own.get() == p; }))
      torn = &p->gameObject();
  ASSERT_TRUE(torn) << "the carried copy";
  // The copy has a parent while it is carried, so losing the parent marks the moment it is
  // dropped. The car has paid its 25 by then, before the soldier has finished its ride.
  ASSERT_TRUE(StepUntil([&] { return torn->transform().parent() == nullptr; }, 4.f)) << "dropped";
  float dropped = Time::time();
  EXPECT_FLOAT_EQ(h->currentEnergy, 75.f);
  ASSERT_TRUE(StepUntil([&] { return !attack->riding(); }, 2.f));
  EXPECT_EQ(soldier->state, EnemyState::Chase);
  EXPECT_NEAR(Time::time() - t0, 3.2f, 0.15f) << "jump 1 s, ride 1 s, hold 1 s, turn 0.2 s";

  // Still beside the slow car, it goes again.
  ASSERT_TRUE(StepUntil([&] { return attack->riding(); }, 1.f));
  ASSERT_TRUE(StepUntil([&] { return !attack->riding(); }, 5.f));
  // The second jump takes another 25, so the price is paid per jump. The first dropped part keeps
  // its own timer meanwhile and is checked just before and just after 10 s.
  EXPECT_FLOAT_EQ(h->currentEnergy, 50.f);
  while (Time::time() < dropped + 9.9f) Step();
  EXPECT_TRUE(torn);
  while (Time::time() < dropped + 10.1f) Step();
  EXPECT_FALSE(torn);
}

TEST_F(DefencesTest, ARideEndsWhereItIsWhenTheCarGoesOrTheSoldierDies) {
  struct Case {
    const char* what;
    bool carGoes;
  } cases[] = {{"the level is lost: the car is no longer the player's", true}, {"the soldier is killed", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JumpCar j = CarWithParts({{0, 0.5f, 1}}, false);
    EnemyAttackBehaviour* attack = nullptr;
    EnemyCharacter* soldier = Soldier({0, 0, 4}, 4.f, &attack);
    Ref<EnemyCharacter> alive = soldier;
    ASSERT_TRUE(StepUntil([&] { return attack->riding(); }, 1.f));
    // The jump takes 1 s and the ride another, so 1.5 s lands halfway through the ride with the
    // car's energy still untouched.
    StepSeconds(1.5f);  // on the car, before the part comes off
    float energy = j.car->health()->currentEnergy;
    if (c.carGoes) {
      // The car object is kept, so its energy can still be read and compared once the ride has
      // ended.
      Lazy::playerVehicle = nullptr;
    } else {
      soldier->health->Hit(Vector3::zero(), 100.f);
    }
    if (c.carGoes) {
      // An undisturbed ride would have about 1.7 s left, so after 4 s a part would have come off
      // if the ride had simply carried on.
      StepSeconds(4.f);
      ASSERT_TRUE(alive);
      EXPECT_EQ(soldier->state, EnemyState::None) << "left where it is";
      EXPECT_EQ(soldier->rBody.get(), nullptr);
    } else {
      StepSeconds(1.f);
      ASSERT_TRUE(alive);
      EXPECT_EQ(soldier->state, EnemyState::Dead);
      // The corpse must still exist 1 s after the hit and be gone by 5 s.
      StepSeconds(4.f);
      EXPECT_FALSE(alive) << "a rider killed on the car sinks away like any other corpse";
    }
    EXPECT_FLOAT_EQ(j.car->health()->currentEnergy, energy) << "nothing torn off";
    Destroy(&j.car->gameObject());
    // In the second case the soldier has already removed itself, so the reference has to be tested
    // first.
    if (alive) Destroy(&alive->gameObject());
    Step();
  }
}

// ---- headquarters ----

class HeadquartersTest : public DefencesTest {
 protected:
  // Places the headquarters with optional turret and wall slots. The definitions are filled in
  // before the first Step, since that is when the slots' items come to life and register.
  HQ* Headquarters(bool turret, bool walls, float energy = 10.f) {
    auto* g = Node("HQ", {0, 0, -18});
    visuals = Node("Visuals", {}, &g->transform());
    AddCube(*visuals);
    g->AddComponent<BoxCollider>();
    g->AddComponent<Health>()->fullEnergy = energy;
    auto* hq = g->AddComponent<HQ>();
    hq->visuals = visuals;
    // The item's name picks the definition to load, so "Turret" reads defences/items/Turret. The
    // slot's Transform becomes the parent of what is built there.
    auto slot = [&](const char* item, Vector3 at) {
      HQSlotDefinition s;
      s.parent = &Node("Slot", at, &g->transform())->transform();
      s.itemDefinition = Resources::Load<HQItemDefinition>(std::string("defences/items/") + item);
      return s;
    };
    if (turret) hq->turretDefinitions.push_back(slot("Turret", {6, 0, 0}));
    if (walls) hq->wallGroupDefinitions.push_back(slot("WallGroup", {0, 0, 8}));
    return hq;
  }

  GameObject* visuals = nullptr;
};

TEST_F(HeadquartersTest, SlotsAreBuiltWithTheirPropertiesAndRegisterOnTheirFirstFrame) {
  HQ* hq = Headquarters(true, true);
  Step();
  ASSERT_EQ(hq->turrets.size(), 1u);
  // One wall slot gives two walls, and they are listed singly so that each can be lost on its own.
  ASSERT_EQ(hq->walls.size(), 2u);
  auto* turret = hq->turrets[0]->GetComponent<Turret>();
  ASSERT_NE(turret, nullptr);
  ASSERT_EQ(turret->items().size(), 2u);
  for (const Ref<MachineGun>& gun : turret->items()) {
    EXPECT_FLOAT_EQ(gun->fireRate, 0.f) << "value 110";
    EXPECT_FLOAT_EQ(gun->currentRange(), 20.f) << "value 60";
    EXPECT_TRUE(gun->active);
  }
  EXPECT_FLOAT_EQ(turret->health()->fullEnergy, 40.f);
  for (const Ref<Transform>& w : hq->walls) EXPECT_FLOAT_EQ(w->GetComponent<Health>()->currentEnergy, 6.f);
  EXPECT_EQ(hq->turrets[0]->parent()->gameObject().name(), "Slot");
  EXPECT_FLOAT_EQ(hq->health->currentEnergy, 10.f);
}

TEST_F(HeadquartersTest, DestroyingTheLastWallSendsWallAttackersToTheGameManager) {
  MakeEffects();
  GameManager* manager = Manager({0, 0, -60});
  HQ* hq = Headquarters(false, true);
  auto* enemy = Node("Enemy", {0, 0, 20})->AddComponent<EnemyBase>();
  enemy->attackType = EnemyAttackType::Walls;
  Step();
  ASSERT_EQ(hq->walls.size(), 2u);
  // Enemies pick a target at intervals and not every frame, so the test waits a little over 0.3 s
  // here and allows the same again after the walls fall.
  StepSeconds(0.35f);
  ASSERT_NE(enemy->attackTarget.get(), nullptr);
  EXPECT_NE(enemy->attackTarget->gameObject().GetComponent<Wall>(), nullptr);

  // The list is copied because dying walls remove themselves from hq->walls. Looping over the live
  // list while hitting them would change it during the loop.
  std::vector<Ref<Transform>> walls = hq->walls;
  // The walls have 6 energy, so this hit leaves 4.
  walls[0]->GetComponent<Health>()->Hit(Vector3::zero(), 2.f);
  EXPECT_EQ(hq->walls.size(), 2u) << "a hit that does not kill only flashes";
  for (const Ref<Transform>& w : walls) w->GetComponent<Health>()->Hit(Vector3::zero(), 100.f);
  EXPECT_TRUE(hq->walls.empty());
  float t0 = Time::time();
  ASSERT_TRUE(StepUntil([&] { return enemy->attackTarget.get() == &manager->transform(); }, 0.31f));
  EXPECT_LE(Time::time() - t0, 0.31f);
  for (const Ref<Transform>& w : walls) EXPECT_FALSE(w);
}

TEST_F(HeadquartersTest, ATurretsDeathTakesItOffTheListStopsItsGunsAndRemovesIt) {
  MakeEffects();
  HQ* hq = Headquarters(true, false);
  Step();
  Ref<Turret> turret = hq->turrets[0]->GetComponent<Turret>();
  std::vector<Ref<MachineGun>> guns = turret->items();
  // The turret has 40 energy: 39 leaves 1 and the next hit kills. The third strikes a turret that
  // is already dead and must not set off a second explosion.
  turret->health()->Hit(Vector3::zero(), 39.f);
  EXPECT_EQ(hq->turrets.size(), 1u);
  turret->health()->Hit(Vector3::zero(), 1.f);
  turret->health()->Hit(Vector3::zero(), 1.f);
  EXPECT_TRUE(hq->turrets.empty());
  // The guns are checked before the next Step, because the turret is removed during it. Death has
  // to stop them at once and not only when they disappear.
  for (const Ref<MachineGun>& gun : guns) EXPECT_FALSE(gun->active);
  Step();
  EXPECT_FALSE(turret);
  EXPECT_EQ(ParticleManager::Instance->transform().childCount(), 1) << "one explosion";
}

TEST_F(HeadquartersTest, TwoLethalHitsInOneFrameLoseTheLevelOnce) {
  MakeEffects();
  Manager();
  MakeHud();
  PlayerCar({10, 0, 0});
  auto* soldier = Node("Enemy", {0, 0, 30})->AddComponent<EnemyBase>();
  HQ* hq = Headquarters(false, false, 10.f);
  Step();
  // The first hit leaves 6 of 10. The two that follow are each enough to kill and come without a
  // Step between them, so the loss must be guarded by isDead and not by the removal of an object.
  hq->health->Hit(Vector3::zero(), 4.f);
  EXPECT_FALSE(hq->isDead);
  hq->health->Hit(Vector3::zero(), 50.f);
  hq->health->Hit(Vector3::zero(), 50.f);
  EXPECT_TRUE(hq->isDead);
  EXPECT_EQ(log_->Count("level 1: lost"), 1);
  EXPECT_EQ(ParticleManager::Instance->transform().childCount(), 1);
  // The visuals are switched off at the moment of death and destroyed by the next frame, while the
  // HQ component itself stays.
  EXPECT_FALSE(visuals->GetComponent<MeshRenderer>()->enabled());
  EXPECT_EQ(Lazy::playerVehicle.get(), nullptr);
  EXPECT_EQ(soldier->state, EnemyState::Win);
  Step();
  EXPECT_EQ(Lazy::hq.get(), hq) << "the component stays for the enemies' lists";
  EXPECT_EQ(hq->visuals.get(), nullptr);
}

// Each case builds one broken piece and then runs the scene for 1 s. The log is cleared first, so
// the message must come from that second or from the build itself.
TEST_F(HeadquartersTest, MisconfiguredPiecesSayWhatIsMissingAndTheRestCarriesOn) {
  PlayerCar({0, 0, 0});
  struct Case {
    const char* what;
    std::function<void()> build;
    const char* error;
  } cases[] = {
      {"a soldier's gun without a weapon template",
       [this] {
         EnemyGunBehaviour* b = nullptr;
         Soldier({0, 0, 8}, 8.f, &b);
         // The field is cleared on the copy before its first frame, when the gun has not been
         // attached yet.
         b->weaponTemplate = nullptr;
       },
       "weaponTemplate is not set"},
      {"a gun without a bullet",
       [] {
         auto* g = Node("Gun")->AddComponent<EnemyWeaponGun>();
         g->Init();
         g->Fire({0, 0, 10}, Vector3::zero(), "Enemy");
       },
       "bulletTemplate is not set"},
      {"a flame thrower without a flame",
       [] {
         auto* f = Node("Torch")->AddComponent<EnemyWeaponFlameThrower>();
         f->Init();
         f->Fire({0, 0, 10}, Vector3::zero(), "Enemy");
       },
       "flame is not set"},
      {"a slot without an item",
       [this] { Headquarters(true, false)->turretDefinitions[0].itemDefinition = nullptr; },
       "a slot has no itemDefinition"},
      {"a turret slot given walls",
       [this] {
         HQ* hq = Headquarters(false, true);
         // The wall definitions are moved to the turret list, so the item loads and builds
         // properly but lacks the Turret component the headquarters looks for.
         hq->turretDefinitions = hq->wallGroupDefinitions;
         hq->wallGroupDefinitions.clear();
       },
       "its template has no Turret"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log_->Clear();
    c.build();
    StepSeconds(1.f);
    EXPECT_TRUE(log_->Contains(c.error));
  }
}

// ---- allocation ----

TEST_F(DefencesTest, WeaponStepsAllocateNothingOnceWarm) {
  PlayerCar({0, 0, 0});
  EnemyGunBehaviour* rifle = nullptr;
  Soldier({0, 0, 8}, 8.f, &rifle);

  GameObject* t = Template("Mech");
  t->AddComponent<EnemyMech>();
  TemplateChild(*t, "Gun")->AddComponent<EnemyWeaponGun>()->bulletTemplate = ShotTemplate();
  auto* mech = Instantiate(*t->GetComponent<EnemyMech>(), {30, 0, 0}, Quaternion::identity());
  auto* mechGuns = mech->gameObject().AddComponent<EnemyMechGunsBehaviour>();

  // A burst of 1000 s cannot end during the roughly 7 s this test runs, so the flame is burning at
  // every measurement.
  FlameScene s = MakeFlame("Enemy", false, 1000.f);
  Health* victim = Victim("Player", {0, 1, 2.5f});
  Collider* victimCollider = victim->GetComponent<Collider>();
  Step();
  s.flame->Fire();
  // The warm-up lets the weapons do their first-time work, which may allocate, before counting
  // starts.
  StepSeconds(2.f);

  uint64_t allocations = 0;
  for (int i = 0; i < 300; ++i) {
    Step();
    // The state is set again in every round because the Step before it may change it. Without a
    // target the mech's guns count and restart but fire nothing, so no bullet is created inside
    // the measured part.
    mech->state = EnemyState::Look;
    mech->attackTarget = nullptr;
    // The scope opens after Step, so it counts the three direct calls below and not what the
    // engine allocates for a frame.
    testing::AllocationScope scope;
    rifle->UpdateBehaviour();
    mechGuns->UpdateBehaviour();
    s.flame->OnTriggerStay(*victimCollider);
    allocations += scope.count();
  }
  EXPECT_EQ(allocations, 0u);
  // About 7 s at ten ticks a second and 1 energy a tick cost some 70, so a loss above 40 proves
  // that burning was measured and not an idle flame.
  EXPECT_LT(victim->currentEnergy, 100.f - 40.f) << "the flame kept burning";
}

}  // namespace
}  // namespace ih
