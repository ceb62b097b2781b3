/*
 * Checks how the soldier and the mech move, stop and die, by running real physics steps on a flat
 * ground. SetUp provides the ground, the effects and a target at the origin; each test then places
 * an enemy at a known distance from that target, steps the world and reads the enemy's state, body
 * and animator. Walker adds a ProbeBehaviour to its enemies, whose counters show when the enemy
 * starts, updates and destroys its behaviours.
 */
#include <gtest/gtest.h>

#include "arcade/base/VectorExtensions.h"
#include "enemies/EnemyBehaviourBase.h"
#include "enemies/EnemyCharacter.h"
#include "enemies/EnemyMech.h"
#include "enemies/testing/EnemyScene.h"
#include "enemies/testing/EnemyTest.h"
#include "engine/anim/Animator.h"
#include "engine/physics/MeshCollider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/reflect/Instantiate.h"

namespace ih {
namespace {

using namespace enemytest;

// Counts what the enemy asks of its behaviours.
class ProbeBehaviour : public EnemyBehaviourBase {
 public:
  int inits = 0, updates = 0, destroys = 0;
  void Init() override {
    EnemyBehaviourBase::Init();
    ++inits;
  }
  void UpdateBehaviour() override { ++updates; }
  void SelfDestroy() override {
    ++destroys;
    EnemyBehaviourBase::SelfDestroy();
  }
};
IH_COMPONENT(ProbeBehaviour, EnemyBehaviourBase) {}

class BodiesTest : public EnemyTest {
 protected:
  void SetUp() override {
    EnemyTest::SetUp();
    // One unit thick and centred at -0.5, so the surface lies at y = 0, the height at which the
    // enemies are placed.
    auto* ground = Node("Ground", {0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {200, 1, 200};
    effects = MakeEffects();
    target = &Manager({0, 0, 0})->transform();
  }

  // No navigation in these scenes: a body heads straight for its destination.
  template <typename T>
  T* Walker(Vector3 at, float energy = 10.f) {
    GameObject* t = Template("Walker");
    auto* body = t->AddComponent<Rigidbody>();
    body->constraints = RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ;
    body->drag = 2.f;  // as the shipped templates: an undriven body comes to rest
    auto* box = t->AddComponent<BoxCollider>();
    // Centred one unit up with a height of 2, the box spans y = 0 to 2 and the transform's
    // position is at the feet.
    box->center = {0, 1, 0};
    box->size = {1, 2, 1};
    t->AddComponent<Animator>();
    t->AddComponent<Health>()->fullEnergy = energy;
    t->AddComponent<ProbeBehaviour>();
    AddCube(*TemplateChild(*t, "Skin"), {1, 2, 1}, true);
    AddCube(*TemplateChild(*t, "Arm"), {0.3f, 1, 0.3f}, true);
    T* w = t->AddComponent<T>();
    w->attackType = EnemyAttackType::HQ;
    w->gold = w->xp = 0;
    return Instantiate(*w, at, Quaternion::identity());
  }

  ParticleManager* effects = nullptr;
  Transform* target = nullptr;
};

TEST_F(BodiesTest, AnOverkilledSoldierTurnsBlackAndBleedsOtherwiseGrey) {
  struct Case {
    float damage;
    Color color;
    int layer, blood;
  } cases[] = {
      {6.f, {0.5f, 0.5f, 0.5f, 1.f}, 0, 0},  // energy -5: not below -5
      {7.f, {0.f, 0.f, 0.f, 1.f}, 9, 1},     // energy -6
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    auto* soldier = Walker<EnemyCharacter>({0, 0, 20}, 1.f);
    Step(3);
    ASSERT_EQ(soldier->state, EnemyState::Chase);
    auto* probe = soldier->GetComponent<ProbeBehaviour>();
    EXPECT_EQ(probe->inits, 1);
    EXPECT_GT(probe->updates, 0);
    // The child count doubles as the index of the next effect, which is how the blood is fetched
    // below.
    int effectsBefore = effects->transform().childCount();
    soldier->health->Hit({0, 0, 3}, 0.5f);  // a flash still running at death must not undo the colour
    Step();
    Vector3 before = soldier->rBody->velocity();
    // The two hits add up to the case's damage: from energy 1, 0.5 and then 5.5 leave -5, while
    // 0.5 and then 6.5 leave -6.
    soldier->health->Hit({0, 0, 3}, c.damage - 0.5f);
    Vector3 diedAt = soldier->transform().position();
    EXPECT_EQ(soldier->state, EnemyState::Dead);
    EXPECT_NEAR(soldier->rBody->velocity().z, before.z + 3.f, 1e-4f) << "the hit's velocity is added to the body";
    EXPECT_EQ(soldier->rBody->constraints, RigidbodyConstraints::None);
    EXPECT_EQ(probe->destroys, 1);
    EXPECT_FLOAT_EQ(soldier->animator->speed, 0.f);
    // The colour is read some steps after the death, so that a flash restoring the old colour late
    // would be caught.
    Step(12);
    EXPECT_EQ(soldier->skinnedMeshRenderer->material()->color, c.color);
    EXPECT_EQ(soldier->skinnedMeshRenderer->gameObject().layer(), c.layer);
    EXPECT_EQ(soldier->gameObject().layer(), c.layer);
    EXPECT_EQ(effects->transform().childCount() - effectsBefore, c.blood);
    if (c.blood) {
      Transform* blood = effects->transform().GetChild(effectsBefore);
      EXPECT_EQ(blood->position(), diedAt + Vector3::up()) << "one unit above the soldier";
    }
    // Clears the body away at once, so the next case's soldier does not start on top of it.
    DestroyImmediate(&soldier->gameObject());
  }
}

TEST_F(BodiesTest, ADeadSoldierSinksAndIsGoneAboutFourSecondsLater) {
  auto* soldier = Walker<EnemyCharacter>({3, 0, 20}, 1.f);
  Step(30);
  // The Ref tests false once the object is destroyed, so it can be checked safely after the
  // soldier itself is gone.
  Ref<GameObject> body = &soldier->gameObject();
  soldier->health->Hit(Vector3::zero(), 2.f);
  EXPECT_EQ(soldier->transform().parent(), nullptr);
  // The checks close in on both moments: the rigidbody is there at 2.9 s and gone at 3.1 s, and
  // the object is gone by 4.2 s.
  StepSeconds(2.9f);
  ASSERT_TRUE(body);
  EXPECT_TRUE(soldier->rBody);
  StepSeconds(0.2f);
  EXPECT_FALSE(soldier->rBody) << "the body goes limp into the ground at 3 s";
  float y = soldier->transform().position().y;
  StepSeconds(0.5f);
  EXPECT_LT(soldier->transform().position().y, y - 0.3f);
  StepSeconds(0.6f);
  EXPECT_FALSE(body);
}

TEST_F(BodiesTest, ASoldierRunsToItsDestinationThenLooksAndChasesAgainBeyondItsStartingDistance) {
  auto* soldier = Walker<EnemyCharacter>({0, 0, 30});
  Step();
  EXPECT_TRUE(StepUntil([&] { return soldier->state == EnemyState::Look; }, 10.f));
  EXPECT_NEAR(VectorExtensions::DistanceXZ(soldier->transform().position(), target->position()), 5.f, 0.6f);
  EXPECT_FLOAT_EQ(soldier->animator->GetFloat("Speed"), 0.f);
  target->set_position({0, 0, 12});  // 7 units: inside the starting distance
  StepSeconds(0.5f);
  EXPECT_EQ(soldier->state, EnemyState::Look);
  // The soldier stands near z = 5, so the target is now about 15 away, beyond the starting
  // distance.
  target->set_position({0, 0, 20});
  Step(2);
  EXPECT_EQ(soldier->state, EnemyState::Chase);
}

TEST_F(BodiesTest, AMechInsideItsStoppingDistanceStopsOnTheSpot) {
  auto* mech = Walker<EnemyMech>({3, 0, 0});
  Step(2);
  EXPECT_EQ(mech->state, EnemyState::Look);
  Vector3 here = mech->transform().position();
  // The destination is the mech's own position, so it does not back away to reach its stopping
  // distance.
  EXPECT_NEAR(mech->destination().x, here.x, 1e-3f);
  EXPECT_NEAR(mech->destination().z, here.z, 1e-3f);
  EXPECT_FLOAT_EQ(mech->walkingSpeed(), 0.f);

  target->set_position({-5, 0, 0});  // 8 away: between stopping and starting distance
  StepSeconds(1.f);
  EXPECT_EQ(mech->state, EnemyState::Look);
  EXPECT_FLOAT_EQ(mech->walkingSpeed(), 0.f);
  target->set_position({-8, 0, 0});  // 11 away
  Step(2);
  EXPECT_EQ(mech->state, EnemyState::Chase);
}

TEST_F(BodiesTest, AMechEasesIntoItsTopSpeedInAboutOneAndTwoThirdSeconds) {
  // Sixty units leave room to reach full speed: at 5 units a second or less, the 5/3 s take at
  // most 8.3 of them.
  auto* mech = Walker<EnemyMech>({0, 0, 60});
  Step();
  ASSERT_EQ(mech->state, EnemyState::Chase);
  float start = Time::time();
  ASSERT_TRUE(StepUntil([&] { return mech->walkingSpeed() >= 5.f; }, 3.f));
  EXPECT_NEAR(Time::time() - start, 5.f / 3.f, 0.05f);
  EXPECT_NEAR(mech->animator->speed, 5.f * 0.35f, 1e-4f);
  // The body moves 5% faster than the walking speed: 5.25, give or take 0.3.
  EXPECT_NEAR(mech->rBody->velocity().magnitude(), 5.f * 1.05f, 0.3f);
}

TEST_F(BodiesTest, AMechsUpperBodyAlwaysFacesItsTarget) {
  // Built by hand because the upper body needs a part of its own, which Walker's template lacks.
  GameObject* t = Template("Mech");
  t->AddComponent<Rigidbody>()->constraints = RigidbodyConstraints::FreezeRotation;
  t->AddComponent<BoxCollider>()->center = {0, 1, 0};
  t->AddComponent<Health>()->fullEnergy = 10.f;
  GameObject* top = TemplateChild(*t, "Top");
  auto* m = t->AddComponent<EnemyMech>();
  m->attackType = EnemyAttackType::HQ;
  m->topBody = &top->transform();
  auto* mech = Instantiate(*m, {20, 0, 0}, Quaternion::identity());
  Step(3);
  Vector3 forward = mech->topBody->forward();
  // The target is at the origin and the mech at x = 20, so facing it means -x, a quarter turn from
  // the z axis it started on.
  EXPECT_NEAR(forward.x, -1.f, 1e-3f);
  EXPECT_NEAR(forward.z, 0.f, 1e-3f);
}

TEST_F(BodiesTest, AKilledMechThrowsItsPiecesAndSinks) {
  auto* mech = Walker<EnemyMech>({0, 0, 30});
  Step(5);
  // Looked up while the mech is alive: death detaches the skin, and Find on the mech would no
  // longer reach it.
  Ref<GameObject> skin = &mech->transform().Find("Skin")->gameObject();
  Ref<GameObject> hull = &mech->gameObject();
  mech->health->Hit({0, 0, 0}, 20.f);
  EXPECT_EQ(mech->state, EnemyState::Dead);
  Step();
  EXPECT_FALSE(mech->animator) << "the animation is gone";
  ASSERT_TRUE(skin);
  EXPECT_EQ(skin->transform().parent(), nullptr);
  Rigidbody* piece = skin->GetComponent<Rigidbody>();
  ASSERT_NE(piece, nullptr);
  EXPECT_NE(skin->GetComponent<MeshCollider>(), nullptr);
  // At 4.2 s the hull has gone but even the shortest-lived piece remains; the next 6 s pass the
  // longest lifetime of 10.
  StepSeconds(4.2f);
  EXPECT_FALSE(hull);
  EXPECT_TRUE(skin) << "pieces last 5 to 10 s";
  StepSeconds(6.f);
  EXPECT_FALSE(skin);
}

TEST_F(BodiesTest, WinAndInertStatesFreezeMovementAndBehaviours) {
  auto* soldier = Walker<EnemyCharacter>({0, 0, 30});
  Step(5);
  auto* probe = soldier->GetComponent<ProbeBehaviour>();
  // The soldier does not return to Chase between the cases, so the second one begins with a body
  // already slowed by the first.
  for (EnemyState s : {EnemyState::Win, EnemyState::None}) {
    soldier->state = s;
    int updates = probe->updates;
    Vector3 at = soldier->transform().position();
    StepSeconds(1.f);
    EXPECT_EQ(probe->updates, updates) << int(s);
    // Some coasting is allowed. With a drag of 2, speed falls to about 0.14 of its value in a
    // second, so 5 units a second becomes roughly 0.7 after some 2 units.
    EXPECT_LT(VectorExtensions::DistanceXZ(soldier->transform().position(), at), 3.f) << int(s);
    EXPECT_LT(soldier->rBody->velocity().magnitude(), 1.f) << "no longer driven: it comes to rest";
  }
}

}  // namespace
}  // namespace ih
