// The vehicle's own rules: gear and steering from the stick, turbo, landings, ramming, body parts,
// death, the start steps and the property operations.
#include <gtest/gtest.h>

#include <memory>

#include "enemies/EnemyBase.h"
#include "enemies/HitToGround.h"
#include "enemies/VehicleAIBase.h"
#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PostProcess.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "equipment/VehicleItemBase.h"
#include "game/GameManager.h"
#include "game/Lazy.h"
#include "game/ParticleManager.h"
#include "ui/GameHud.h"
#include "vehicle/Health.h"
#include "vehicle/JoystickBase.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleArrow.h"
#include "vehicle/VehicleBodyPart.h"
#include "vehicle/VehicleJoystick.h"
#include "vehicle/VehicleWheel.h"
#include "vehicle/testing/VehicleTest.h"

namespace ih {
namespace {

// Direction of the stick for a world heading, with the camera looking along +z.
Vector2 StickTowards(float headingDegrees) {
  // A heading turns clockwise from +z, while cos and sin count anticlockwise from +x, hence 90
  // minus the heading. Heading 0 gives (0, 1), 90 gives (1, 0) and 150 gives about (0.5, -0.87).
  float a = (90.f - headingDegrees) * Mathf::Deg2Rad;
  return {std::cos(a), std::sin(a)};
}

// Where the racer rests on ground at y = 0 with gravity off: pivots 0.2 up.
constexpr Vector3 kOnGround{0.f, -0.05f, 0.f};

// A racer at rest on flat ground with a plain stick the test writes to. There is no game manager,
// so the car is not the player's and keeps its template's numbers, such as 100 full energy.
class DrivingTest : public VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    ground = Ground();
    stick = MakeStick();
    car = MakeRacer(kOnGround, stick);
    // Stops the setup when the template did not load, before the car is used on the next line.
    ASSERT_NE(car, nullptr);
    body = car->rBody.get();
  }
  // DeltaAngle turns Euler angles of 0 to 360 into signed ones, so a wheel at 330 reads as -30 and
  // left and right can be told by the sign.
  float SteeredYaw() const { return Mathf::DeltaAngle(0.f, Wheel(car, "FR")->transform().localEulerAngles().y); }
  float Heading() const { return Mathf::DeltaAngle(0.f, body->rotation().eulerAngles().y); }

  GameObject* ground = nullptr;
  JoystickBase* stick = nullptr;
  Vehicle* car = nullptr;
  Rigidbody* body = nullptr;
};

TEST_F(DrivingTest, ATouchFarBehindPicksReverseAndSwingsTheRearTowardsIt) {
  // The wheels need weight on their springs to push the car, so this test turns gravity on and
  // waits a second for the car to settle.
  Physics::set_gravity({0, -9.81f, 0});
  Steps(50);  // settle on the springs
  stick->set_HasReverseGear(true);
  // The car starts with its brake on; without this it would steer but not drive.
  car->set_VehicleBreak(false);
  stick->set_Direction(StickTowards(150.f) * 0.8f);
  stick->turbo = 1.f;
  Steps(1);
  ASSERT_EQ(stick->gear(), -1);
  // The rear aims at 150: the car's nose must turn to -30, so the wheels turn the other way, +25 at
  // most, closing half the gap each step.
  EXPECT_NEAR(SteeredYaw(), 12.5f, 0.01f);
  Steps(1);
  // The gap to 25 halves again: 12.5 plus half of the remaining 12.5.
  EXPECT_NEAR(SteeredYaw(), 18.75f, 0.01f);
  Steps(100);
  EXPECT_GT(SteeredYaw(), 0.f);
  // Velocity along the nose is negative when the car moves backwards, whatever way it has turned
  // by now.
  EXPECT_LT(Vector3::Dot(body->velocity(), car->transform().forward()), -1.f);  // backing up
  EXPECT_LT(Heading(), -5.f);                                                   // nose swinging to -30
  // Turbo does nothing in reverse: the reserve stays full.
  EXPECT_FLOAT_EQ(car->TurboPower(), car->turboCapacity);
  EXPECT_FALSE(car->turboParticle->isPlaying());

  // The gear holds for the whole touch, even with the stick pushed ahead; a new touch picks again.
  stick->set_Direction(StickTowards(0.f));
  Steps(1);
  EXPECT_EQ(stick->gear(), -1);
  // Gear 0 is what a released stick leaves behind, so the next step chooses afresh and, with the
  // stick ahead, goes forward.
  stick->set_gear(0);
  Steps(1);
  EXPECT_EQ(stick->gear(), 1);
}

// The border lies between 119 and 121 degrees off the nose, on either side. Without a reverse gear
// the same angles give forward, and a stick pushed just 0.09 gives no gear.
TEST_F(DrivingTest, GearFromTheStickAngle) {
  struct Case {
    bool reverse;
    float angle;
    float length;
    int gear;
  } cases[] = {
      {true, 150.f, 1.f, -1}, {true, -150.f, 1.f, -1}, {true, 119.f, 1.f, 1}, {true, 121.f, 1.f, -1},
      {true, 0.f, 1.f, 1},    {false, 150.f, 1.f, 1},  {false, 180.f, 1.f, 1}, {true, 180.f, 0.09f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "reverse " << c.reverse << " angle " << c.angle << " length " << c.length);
    // The angle counts from the car's nose, so the heading is set back to 0 to make the table's
    // angles hold.
    body->set_rotation(Quaternion::identity());
    stick->set_HasReverseGear(c.reverse);
    // A gear that is already chosen would be kept, so it is cleared before each case.
    stick->set_gear(0);
    stick->set_Direction(StickTowards(c.angle) * c.length);
    Steps(1);
    EXPECT_EQ(stick->gear(), c.gear);
  }
}

TEST_F(DrivingTest, SteeringFollowsTheCameraAndStaysWithinMaxSteer) {
  auto* cam = new GameObject("Camera");
  // The camera looks down by 50 degrees as well as turning 90; the tilt must not affect the
  // steering.
  cam->transform().set_eulerAngles({50, 90, 0});
  Lazy::mainCameraTransform = &cam->transform();
  // Stick up is away from the camera: heading 90 with the camera turned to 90; the car points at 0.
  stick->set_Direction({0, 1});
  // The target is 90 degrees to the side, far past the limit of 25, so the first step closes half
  // of the way to 25.
  Steps(1);
  EXPECT_NEAR(SteeredYaw(), 12.5f, 0.01f);
  car->maxSteer = 10.f;
  // From 12.5 the wheel comes back towards the new limit, halving the 2.5 between them on each
  // step, which leaves next to nothing after 20.
  Steps(20);
  EXPECT_NEAR(SteeredYaw(), 10.f, 0.01f);
  // The rear wheels are not steered.
  EXPECT_NEAR(Mathf::DeltaAngle(0.f, Wheel(car, "RR")->transform().localEulerAngles().y), 0.f, 1e-3f);
}

// The reserve of 100 loses 1 per boosting step and gains the cooldown value per step once the
// turbo is let go.
TEST_F(DrivingTest, TurboLastsAHundredStepsAndRefillsAtTheCooldownRate) {
  car->set_VehicleBreak(true);  // only the turbo moves the car
  stick->set_Direction({0, 1});
  stick->turbo = 1.f;
  // One step short of empty: 1 unit is left and the particles still play. The speed is 19.8, still
  // under the turbo's top speed of 24, so no step was cut.
  Steps(99);
  EXPECT_FLOAT_EQ(car->TurboPower(), 1.f);
  EXPECT_TRUE(car->turboParticle->isPlaying());
  // Each boosting step adds 10 × 0.02 along the nose.
  EXPECT_NEAR(body->velocity().z, 99 * 0.2f, 1e-2f);
  Steps(1);
  EXPECT_FLOAT_EQ(car->TurboPower(), 0.f);
  EXPECT_FALSE(car->turboParticle->isPlaying());
  float speed = body->velocity().z;
  // The turbo is still held here, and the reserve stays at 0: it does not refill until the button
  // is released.
  Steps(5);
  EXPECT_FLOAT_EQ(body->velocity().z, speed);  // empty: no more speed
  EXPECT_FLOAT_EQ(car->TurboPower(), 0.f);

  stick->turbo = 0.f;
  // Ten steps at 0.3 each.
  Steps(10);
  EXPECT_NEAR(car->TurboPower(), 3.f, 1e-4f);
  // The operation takes a percentage and stores a fraction, so two more steps add 0.5 each and
  // bring 3 to 4.
  car->SetTurboCooldown(50);
  EXPECT_FLOAT_EQ(car->turboCooldown, 0.5f);
  Steps(2);
  EXPECT_NEAR(car->TurboPower(), 4.f, 1e-4f);
  // 400 steps at 0.5 would add 200, twice the capacity.
  Steps(400);
  EXPECT_FLOAT_EQ(car->TurboPower(), car->turboCapacity);  // never above the capacity
}

TEST_F(DrivingTest, TurboSpendsButAddsNothingAtTopTurboSpeed) {
  car->set_VehicleBreak(true);
  stick->set_Direction({0, 1});
  stick->turbo = 1.f;
  // One above the limit, so a boost step must spend its unit without adding speed: ten steps leave
  // 90 in the reserve.
  body->set_velocity({0, 0, car->topTurboSpeed + 1.f});
  Steps(10);
  EXPECT_FLOAT_EQ(body->velocity().z, car->topTurboSpeed + 1.f);
  EXPECT_FLOAT_EQ(car->TurboPower(), car->turboCapacity - 10.f);
}

// The expected damages fit a tenth of the speed to the power 1.5: 9 gives 2.7 and 12 gives about
// 4.157. Exactly 7 does no harm, and neither does a target with the car's own tag.
TEST_F(DrivingTest, RammingHurtsOtherSidesAboveSevenUnitsPerSecond) {
  // No ground and no gravity: the car glides at a steady speed into a target 6 units ahead.
  DestroyImmediate(ground);
  car->set_VehicleBreak(true);
  struct Case {
    const char* what;
    float speed;
    const char* tag;
    bool healthOnHitObject;
    float damage;
  } cases[] = {
      {"9 units/s", 9.f, "Enemy", true, 2.7f},
      {"7 units/s", 7.f, "Enemy", true, 0.f},
      {"12 units/s", 12.f, "Enemy", true, 4.157f},
      {"same side", 12.f, "Player", true, 0.f},
      {"health elsewhere", 12.f, "Enemy", false, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* root = new GameObject("Target");
    root->set_tag(c.tag);
    root->transform().set_position({0, 0.7f, 6});
    root->AddComponent<Warrior>();
    auto* hit = new GameObject("Plate");
    hit->set_tag(c.tag);
    hit->transform().SetParent(&root->transform(), false);
    hit->AddComponent<BoxCollider>()->size = {3, 1, 0.5f};
    // The damage goes to a Health on the object that was hit. Placed on the parent instead, as in
    // the last case, it must not be found.
    Health* health = (c.healthOnHitObject ? hit : root)->AddComponent<Health>();
    health->fullEnergy = 100;
    // Fills the current energy from the full value just set, so the damage can be read below as
    // 100 minus what is left.
    health->Init(nullptr);

    body->set_position({0, 0, 0});
    // The crash of the case before left the car turned, spinning and slowed; all of it is undone
    // before the new run.
    body->set_rotation(Quaternion::identity());
    body->set_angularVelocity({});
    body->set_velocity({0, 0, c.speed});
    // At 7 units/s the car covers 0.14 per step and passes z = 5 after about 36 steps. The limit
    // of 60 ends the loop when the plate stops the car short of that.
    for (int i = 0; i < 60 && body->position().z < 5.f; ++i) Steps(1);
    Steps(3);
    EXPECT_NEAR(100.f - health->currentEnergy, c.damage, 1e-2f);
    // Removed at once, not at the end of the frame, so the next case meets a single target.
    DestroyImmediate(root);
  }
}

// The definitions name these operations as text, so they are called the same way here. The plain
// ones replace the value; those ending in Temp raise it by a percentage, so 10 on a speed of 20
// gives 22.
TEST_F(DrivingTest, PropertyOperationsByName) {
  struct Case {
    const char* method;
    float value;
    float Vehicle::*field;
    float before, after;
  } cases[] = {
      {"SetTopSpeed", 30, &Vehicle::topSpeed, 16, 30},
      {"SetTopSpeedTemp", 10, &Vehicle::topSpeed, 20, 22},
      {"SetAcceleration", 140, &Vehicle::accelerationConstant, 100, 140},
      {"SetAccelerationTemp", 25, &Vehicle::accelerationConstant, 100, 125},
      {"SetTurbo", 33, &Vehicle::topTurboSpeed, 24, 33},
      {"SetTurboCooldown", 50, &Vehicle::turboCooldown, 0.3f, 0.5f},
      {"SetTurboCapacity", 150, &Vehicle::turboCapacity, 100, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // The starting value is written first, so a case does not depend on the ones that ran before
    // it on the same field.
    car->*c.field = c.before;
    EXPECT_TRUE(CallFloatMethod(car, c.method, c.value));
    EXPECT_NEAR(car->*c.field, c.after, 1e-4f);
  }
  Health* h = car->health();
  // The plain operation sets both the full and the current energy, so the car ends up whole at 80.
  EXPECT_TRUE(CallFloatMethod(car, "SetHealth", 80));
  EXPECT_FLOAT_EQ(h->fullEnergy, 80);
  EXPECT_FLOAT_EQ(h->currentEnergy, 80);
  h->currentEnergy = 40;
  // Full energy grows by the share; the car heals by that share of what it has left.
  EXPECT_TRUE(CallFloatMethod(car, "SetHealthTemp", 50));
  EXPECT_FLOAT_EQ(h->fullEnergy, 120);
  EXPECT_FLOAT_EQ(h->currentEnergy, 60);
  EXPECT_EQ(car->bodyParts.size(), 4u) << "a temporary raise does not check the body parts";
}

// A car that lands after time in the air, driven by the on-screen controls (only the player slams).
class LandingTest : public VehicleTest {
 protected:
  // Builds the effect registry with a slam model before the car exists. With no gravity the car
  // hangs at height 6, so its time in the air is simply the number of steps run.
  void SetUp() override {
    VehicleTest::SetUp();
    groundCollider = Ground()->GetComponent<BoxCollider>();
    auto* slamModel = GameObject::CreateTemplate("Slam");
    slamModel->AddComponent<HitToGround>();
    world().KeepTemplateForTest(slamModel);
    auto* registry = (new GameObject("Effects"))->AddComponent<ParticleManager>();
    registry->hitToGroundTemplate = slamModel->GetComponent<HitToGround>();
    controls = MakeControls();
    car = MakeRacer({0, 6, 0}, controls.stick);
  }
  // The car does not fall: it hovers for the given steps and is then placed on the ground, and one
  // more step lets the wheels find it. MakeRacer's first frame counts as air time too, so the
  // total is airSteps + 1.
  void LandAfter(int airSteps) {
    Steps(airSteps);
    car->rBody->set_position(kOnGround);
    Steps(1);
  }
  std::vector<HitToGround*> Slams() { return FindObjectsOfType<HitToGround>(); }

  BoxCollider* groundCollider = nullptr;
  Controls controls;
  Vehicle* car = nullptr;
};

TEST_F(LandingTest, ALongJumpSlamsTheGroundByItsAirTime) {
  LandAfter(59);  // with the first frame, 60 steps: 1.2 s
  std::vector<HitToGround*> slams = Slams();
  ASSERT_EQ(slams.size(), 1u);
  // Ten points of damage per second in the air, times 1.2 s.
  EXPECT_NEAR(slams[0]->damage(), 12.f, 1e-3f);
  EXPECT_NEAR(slams[0]->transform().position().y, kOnGround.y, 1e-3f);
  EXPECT_FLOAT_EQ(car->airPower, 0.f);
}

TEST_F(LandingTest, AShortHopDoesNotSlam) {
  LandAfter(24);  // 0.5 s
  EXPECT_TRUE(Slams().empty());
  // The air time is cleared on landing even when it was too short for a slam; otherwise several
  // hops would add up to one.
  EXPECT_FLOAT_EQ(car->airPower, 0.f);
}

TEST_F(LandingTest, TheBodyTouchingGroundFirstCancelsTheSlam) {
  Steps(59);
  // The collision handler is called directly with just a collider, whose object carries the Ground
  // tag. This stands for the body hitting the ground before the wheels.
  Collision touch;
  touch.collider = groundCollider;
  car->OnCollisionEnter(touch);
  EXPECT_FLOAT_EQ(car->airPower, 0.f);
  // Touching with the body does not count as standing on the wheels, so the real landing still
  // follows below and must find no air time left to slam with.
  EXPECT_FALSE(car->isGrounded);
  car->rBody->set_position(kOnGround);
  Steps(1);
  EXPECT_TRUE(Slams().empty());
}

TEST_F(LandingTest, OnlyThePlayerCountsAirTime) {
  Vehicle* other = MakeRacer({10, 6, 0});
  Steps(80);
  EXPECT_FLOAT_EQ(other->airPower, 0.f);
  EXPECT_GT(car->airPower, 1.5f);
}

class BodyPartTest : public DrivingTest {
 protected:
  std::vector<std::string> Names(const std::vector<Ref<VehicleBodyPart>>& parts) {
    std::vector<std::string> out;
    for (const Ref<VehicleBodyPart>& p : parts) out.push_back(p->gameObject().name());
    return out;
  }
  // Loose copies of broken pieces lying about at the top of the scene.
  int LoosePieces() {
    // The pieces still on the car sit below it in the tree, so looking at root objects that have
    // both components counts the broken copies alone.
    int n = 0;
    for (GameObject* g : world().RootObjects())
      if (g->GetComponent<VehicleBodyPart>() && g->GetComponent<Rigidbody>()) ++n;
    return n;
  }
  using Names_t = std::vector<std::string>;
};

// Four pieces share 100 energy, 25 each. The number still on the car follows from the energy left,
// so damage and healing can both be checked through the two lists.
TEST_F(BodyPartTest, PiecesBreakOffInOrderAndComeBackLastBrokenFirst) {
  Health* h = car->health();
  ASSERT_FLOAT_EQ(h->fullEnergy, 100.f);
  ASSERT_FLOAT_EQ(car->energyPerBodyPart, 25.f);
  EXPECT_EQ(car->GetFirstBodyPart()->gameObject().name(), "PartA");

  h->Hit({1, 0, 0}, 40);  // 60 left: ceil(4 - 2.4) = 2 pieces go
  EXPECT_EQ(Names(car->bodyParts), (Names_t{"PartC", "PartD"}));
  // A broken piece goes to the front of the hidden list: PartA broke first and PartB after it, so
  // PartB is the first to come back.
  EXPECT_EQ(Names(car->hiddenBodyParts), (Names_t{"PartB", "PartA"}));
  EXPECT_FALSE(car->transform().Find("Renderers/PartA")->gameObject().activeSelf());
  EXPECT_EQ(LoosePieces(), 2);
  for (GameObject* g : world().RootObjects()) {
    if (!g->GetComponent<VehicleBodyPart>()) continue;
    // The velocity is the one passed to Hit plus 5 upwards.
    EXPECT_EQ(g->GetComponent<Rigidbody>()->velocity(), (Vector3{1, 5, 0}));
    EXPECT_EQ(g->GetComponent<MeshRenderer>()->materials()[0]->GetColor("_EmissionColor"), (Color{0, 0, 0, 1}));
  }

  // 75 is worth exactly three pieces, so one returns, to the front of the list and not to its end.
  car->Heal(15);  // 75: one piece back, the last one that broke
  EXPECT_EQ(Names(car->bodyParts), (Names_t{"PartB", "PartC", "PartD"}));
  car->Heal(25);
  EXPECT_EQ(Names(car->bodyParts), (Names_t{"PartA", "PartB", "PartC", "PartD"}));
  EXPECT_TRUE(car->hiddenBodyParts.empty());
  EXPECT_TRUE(car->transform().Find("Renderers/PartA")->gameObject().activeSelf());

  // 501 steps are 10.02 s, just past the lifetime of the copies.
  Steps(501);  // the loose copies go after 10 s
  EXPECT_EQ(LoosePieces(), 0);
}

TEST_F(BodyPartTest, HealingAllTheWayRestoresEveryPieceAtOnce) {
  Health* h = car->health();
  h->Hit({}, 40);
  // A single heal from 60 to 100 has to bring back both missing pieces, and in their old order.
  car->Heal(40);
  EXPECT_EQ(Names(car->bodyParts), (Names_t{"PartA", "PartB", "PartC", "PartD"}));
}

TEST_F(BodyPartTest, AWreckBelowZeroLosesEveryPieceOnlyOnce) {
  car->set_VehicleBreak(true);
  Health* h = car->health();
  // This leaves -30, and the rule ceil(4 + 1.2) asks for six pieces where the car has four. The
  // loss has to stop at the pieces that exist.
  h->Hit({}, 130);
  EXPECT_TRUE(car->bodyParts.empty());
  EXPECT_EQ(car->hiddenBodyParts.size(), 4u);
  EXPECT_EQ(LoosePieces(), 4);
}

TEST_F(BodyPartTest, ACarWithoutPiecesNeverBreaksAnything) {
  // The pieces are destroyed without telling the car, so its list holds empty references. Checking
  // and healing must drop them without trying to break or restore anything.
  for (const Ref<VehicleBodyPart>& p : car->bodyParts) DestroyImmediate(p.get());
  // Written directly and not through Hit, so that the check on the next line is the one that meets
  // the empty list. At 50 of 100 it would otherwise break two pieces.
  car->health()->currentEnergy = 50;
  car->CheckBodyParts({});
  car->Heal(50);
  EXPECT_TRUE(car->bodyParts.empty());
  EXPECT_TRUE(car->hiddenBodyParts.empty());
}

// One press gives 10 energy to all vehicles, not just the player's: 50 becomes 60, and 95 stops at
// the full 100.
TEST_F(DrivingTest, TheHealKeyHealsEveryVehicle) {
  Vehicle* other = MakeRacer({10, 0, 0});
  car->health()->currentEnergy = 50;
  other->health()->currentEnergy = 95;
  Input::InjectKey(KeyCode::H, true);
  Steps(1);
  Input::InjectKey(KeyCode::H, false);
  Steps(3);  // held or released, only the press heals
  EXPECT_FLOAT_EQ(car->health()->currentEnergy, 60);
  EXPECT_FLOAT_EQ(other->health()->currentEnergy, 100);
}

// Records what an enemy car's AI and enemy base are told when the car dies.
class RecordingAI : public VehicleAIBase {
 public:
  // Empty, so the base driver's start does not run; the test needs a driver that just counts.
  void Start() override {}
  void SelfDestroy() override { ++selfDestroyed; }
  int selfDestroyed = 0;
};
class RecordingEnemy : public EnemyBase {
 public:
  void Die(Vector3 v) override {
    ++deaths;
    velocity = v;
  }
  int deaths = 0;
  // Starts at a value no test passes in, so a zero velocity handed to Die can be told from a call
  // that never came.
  Vector3 velocity{9, 9, 9};
};

class DeathTest : public VehicleTest {
 protected:
  // Four effect templates, the last one named "Big". A death is expected to play that one, so the
  // names make it easy to tell from the others.
  void SetUp() override {
    VehicleTest::SetUp();
    Ground();
    auto* registry = (new GameObject("Effects"))->AddComponent<ParticleManager>();
    for (int i = 0; i < 4; ++i) {
      auto* model = GameObject::CreateTemplate(i == 3 ? "Big" : "Small");
      world().KeepTemplateForTest(model);
      registry->particleTemplates.emplace_back(model);
    }
  }
  int Explosions() {
    int n = 0;
    // Effects are created below the manager, and a copy carries "(Clone)" after its template's
    // name.
    for (Transform* c : ParticleManager::Instance->transform().children()) n += c->gameObject().name() == "Big(Clone)";
    return n;
  }
};

// The hud, the controls, the manager and the car are made in that order, since the car's first
// frame links up with what is already there.
TEST_F(DeathTest, ThePlayersCarExplodesIntoPiecesAndEndsTheLevel) {
  (new GameObject("Hud"))->AddComponent<GameHud>();
  Controls controls = MakeControls();
  GameManager* gm = MakeGameManager(controls.stick);
  Vehicle* car = MakeRacer(kOnGround, controls.stick);
  Lazy::playerVehicle = car;
  // This reference becomes empty when the car is destroyed, which a plain pointer could not show.
  Ref<GameObject> carObject = &car->gameObject();
  std::vector<VehicleItemBase*> items = car->GetComponentsInChildren<VehicleItemBase>();
  ASSERT_EQ(items.size(), 2u);  // the boost, always on, and the gun, on while firing
  // Holding fire switches the gun on, so both items are active and the check after the death shows
  // that both were switched off.
  controls.stick->OnFireButtonPointerDown();
  for (VehicleItemBase* item : items) ASSERT_TRUE(item->active);
  // Counted before the hit: each mesh of the car has to turn up as a loose piece later.
  int meshes = static_cast<int>(car->GetComponentsInChildren<MeshRenderer>().size());

  car->health()->Hit({}, 500);
  EXPECT_TRUE(car->isDead);
  EXPECT_TRUE(car->VehicleBreak());
  for (VehicleItemBase* item : items) EXPECT_FALSE(item->active);
  EXPECT_EQ(Explosions(), 1);
  EXPECT_FALSE(Lazy::playerVehicle) << "the game manager has taken over";
  EXPECT_FALSE(gm->gameJoystick->gameObject().activeSelf());
  int loose = 0;
  for (GameObject* g : world().RootObjects()) {
    auto* r = g->GetComponent<MeshRenderer>();
    // The car itself stays in the scene until the end of the frame and must not be taken for one
    // of its pieces.
    if (!r || g == carObject.get()) continue;
    ++loose;
    // The hit carried no velocity, so the 5 upwards is all the pieces get.
    EXPECT_EQ(g->GetComponent<Rigidbody>()->velocity(), (Vector3{0, 5, 0}));
    EXPECT_NE(g->GetComponent<BoxCollider>(), nullptr);
  }
  EXPECT_EQ(loose, meshes);
  // Further hits still reach the listener, but the car dies once.
  car->health()->Hit({}, 5);
  EXPECT_EQ(Explosions(), 1);
  EXPECT_EQ(log_->Count("level 1: lost"), 1);

  Steps(1);
  EXPECT_FALSE(carObject) << "gone at the end of the frame";
  // 10.4 s, longer than the longest lifetime of a piece.
  Steps(520);  // the pieces go between 5 and 10 s later
  for (GameObject* g : world().RootObjects()) EXPECT_EQ(g->GetComponent<MeshRenderer>(), nullptr) << g->name();
}

// The car is copied directly and not renamed, so its key would start with "Racer(Clone)". With an
// AI as its driver, no loadout may be saved under that key.
TEST_F(DeathTest, AnEnemyCarTellsItsDriverAndItsEnemyBase) {
  auto* model = Resources::Load<GameObject>("templates/Racer");
  GameObject* go = Instantiate(*model);
  auto* ai = go->AddComponent<RecordingAI>();
  auto* enemy = go->AddComponent<RecordingEnemy>();
  // The enemy component is switched off, and the news of the death must reach it all the same.
  enemy->set_enabled(false);
  auto* car = go->GetComponent<Vehicle>();
  // The AI takes the place of the stick, and has to be set before the first frame so that the car
  // starts as an AI's car.
  car->joystick = ai;
  Steps(1);
  EXPECT_TRUE(car->vehicleData.slots.empty()) << "an AI driver's car keeps its template's loadout";
  EXPECT_FALSE(Prefs::HasKey("Racer(Clone)_VehicleData"));
  car->health()->Hit({}, 500);
  EXPECT_EQ(ai->selfDestroyed, 1);
  EXPECT_EQ(enemy->deaths, 1);
  EXPECT_EQ(enemy->velocity, Vector3::zero());
  EXPECT_EQ(Explosions(), 1);
}

TEST_F(VehicleTest, APlayersNonFatalHitFlashesTheCarAndTheScreen) {
  auto profile = std::make_unique<PostProcessProfile>();
  Vignette* shared = profile->AddSettings<Vignette>();
  (void)shared;
  auto* volumeObject = new GameObject("Volume");
  // The object is off while the volume gets its profile, so by the time it is switched on the
  // profile is there to be read.
  volumeObject->SetActive(false);
  auto* volume = volumeObject->AddComponent<PostProcessVolume>();
  volume->profile = profile.get();
  volumeObject->SetActive(true);
  auto* hud = (new GameObject("Hud"))->AddComponent<GameHud>();
  hud->postProcessVolume = volume;
  hud->playerHealthImage = (new GameObject("HealthBar"))->AddComponent<Image>();
  Controls controls = MakeControls();
  MakeGameManager(controls.stick);
  Vehicle* car = MakeRacer(kOnGround, controls.stick);
  ASSERT_EQ(car->health()->hud.get(), hud->playerHealthImage.get());

  car->health()->Hit({}, 30);
  // The player's body definition gives 120 full energy, so a hit of 30 leaves the bar at 0.75.
  EXPECT_FLOAT_EQ(hud->playerHealthImage->fillAmount, 90.f / 120.f);
  MeshRenderer* paint = car->transform().Find("Renderers/Body")->gameObject().GetComponent<MeshRenderer>();
  // The colour has not changed yet at the moment of the hit: the flash needs frames to run.
  EXPECT_EQ(paint->materials()[0]->color, Color::white());
  Steps(4);  // the flash tween runs on game time
  EXPECT_GT(hud->vignette->color.r, 0.5f);
  // 14 steps after the hit, 0.28 s, the paint has moved away from white.
  Steps(10);
  EXPECT_NE(paint->materials()[0]->color, Color::white());
}

// Follows one start with everything in place: wheels, brake, body values, reverse gear, arrow,
// turbo bar and items. All of it has to be set up before MakeRacer, which runs that start.
TEST_F(VehicleTest, StartPreparesThePlayersCar) {
  // A loadout with two fire-button items: only the first gets the fire button's progress image.
  Prefs::SetString("Racer_VehicleData",
                   R"({"slots":[{"slotType":6,"itemName":"Gun"},{"slotType":5,"itemName":"Hook"},{"slotType":3,"itemName":"Nitro"}]})");
  Controls controls = MakeControls();
  GameManager* gm = MakeGameManager(controls.stick);
  auto* arrowModel = GameObject::CreateTemplate("Arrow");
  world().KeepTemplateForTest(arrowModel);
  gm->vehicleArrowTemplate = arrowModel->AddComponent<VehicleArrow>();
  Vehicle* car = MakeRacer(kOnGround, controls.stick);

  EXPECT_EQ(car->wheels.size(), 4u);
  for (const Ref<VehicleWheel>& w : car->wheels) {
    EXPECT_EQ(w->ownerVehicle.get(), car);
    // The wheels are braked along with the car, so it does not roll before someone releases it.
    EXPECT_TRUE(w->WheelBreak());
  }
  EXPECT_TRUE(car->VehicleBreak());
  EXPECT_EQ(car->rBody->centerOfMass(), (Vector3{0, 0.2f, 0}));
  // The body's properties, pushed for the player only.
  EXPECT_FLOAT_EQ(car->topSpeed, 18.f);
  EXPECT_FLOAT_EQ(car->health()->fullEnergy, 120.f);
  EXPECT_FLOAT_EQ(car->health()->currentEnergy, 120.f);
  // The 120 pushed from the definition shared by four pieces; a value taken before the push would
  // give 25.
  EXPECT_FLOAT_EQ(car->energyPerBodyPart, 30.f);
  EXPECT_TRUE(controls.stick->HasReverseGear());
  EXPECT_TRUE(controls.reverseArea->activeSelf());
  ASSERT_TRUE(car->vehicleArrow);
  // The car must own a copy; moving the template itself would change it for later cars.
  EXPECT_NE(car->vehicleArrow.get(), gm->vehicleArrowTemplate.get());
  EXPECT_TRUE(car->driver->activeSelf());
  EXPECT_FLOAT_EQ(car->TurboPower(), 100.f);
  EXPECT_FLOAT_EQ(controls.turboProgress->fillAmount, 1.f);

  auto* gun = car->transform().Find("Mounts/Top")->GetChild(0)->gameObject().GetComponent<VehicleItemBase>();
  auto* hook = car->transform().Find("Mounts/Rear")->GetChild(0)->gameObject().GetComponent<VehicleItemBase>();
  auto* nitro = car->transform().Find("Mounts/Boost")->GetChild(0)->gameObject().GetComponent<VehicleItemBase>();
  // The boost is on from the start, while the gun and the hook wait for the fire button.
  EXPECT_TRUE(nitro->active);
  EXPECT_FALSE(gun->active);
  EXPECT_FALSE(hook->active);
  // MakeControls hides this button, so seeing it active shows that the car found an item that
  // needs it.
  EXPECT_TRUE(controls.fireButton->activeSelf());
  EXPECT_EQ(gun->fireProgressImage.get(), controls.fireProgress);
  EXPECT_FALSE(hook->fireProgressImage);
  ExpectNoErrors();
}

TEST_F(VehicleTest, WithoutDrivingControlsTheDriverIsHiddenAndNothingIsSwitchedOn) {
  // The car still gets a plain stick from MakeRacer; what is missing is the manager's controls,
  // and that is what decides whether it counts as the player's.
  MakeGameManager(nullptr);  // the shop
  Vehicle* car = MakeRacer();
  EXPECT_FALSE(car->driver->activeSelf());
  EXPECT_FALSE(car->vehicleArrow);
  auto* nitro = car->transform().Find("Mounts/Boost")->GetChild(0)->gameObject().GetComponent<VehicleItemBase>();
  EXPECT_FALSE(nitro->active);
  EXPECT_FLOAT_EQ(car->topSpeed, 16.f) << "not the player: the body's properties are not pushed";
}

// The template is copied directly, because MakeRacer would supply a stick. The car is placed
// exactly on the ground, so a physics step would have marked it as grounded.
TEST_F(VehicleTest, ACarWithoutAJoystickNeitherStepsNorBrakes) {
  auto* model = Resources::Load<GameObject>("templates/Racer");
  Ground();
  auto* car = Instantiate(*model, kOnGround, Quaternion::identity())->GetComponent<Vehicle>();
  Steps(10);
  EXPECT_FALSE(car->VehicleBreak());
  EXPECT_FALSE(car->isGrounded) << "no physics step ran";
  EXPECT_EQ(car->previousVelocity, Vector3::zero());
}

}  // namespace
}  // namespace ih
