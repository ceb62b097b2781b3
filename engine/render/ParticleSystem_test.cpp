/*
 * Runs particle systems in a simulated world stepped at 60 frames a second and compares the live
 * particle counts, positions and colours with values worked out by hand. Most tests get a stopped
 * system from the fixture's Make, set its fields, call Play and then Run a number of frames;
 * others call Emit or load the system from JSON. Expected counts follow from emission rate, burst
 * times and lifetime measured in whole frames. The detail test writes a static quality setting
 * that outlives its world, so it puts the defaults back at the end.
 */
#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

#include "engine/reflect/Instantiate.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/testing/RenderScene.h"

namespace ih {
namespace {

class ParticleTest : public testing::RenderScene {
 protected:
  // A system that starts stopped, so each test sets it up before playing.
  ParticleSystem* Make(const std::string& name = "Effect") {
    auto* go = GameObject::CreateTemplate(name);
    world.KeepTemplateForTest(go);
    auto* ps = go->AddComponent<ParticleSystem>();
    // Set on the template, before Instantiate, because the live copy wakes with these values and
    // would otherwise be able to start by itself. Zero speed keeps particles at their start point
    // unless a test asks for motion.
    ps->playOnAwake = false;
    ps->startSpeed = 0.f;
    GameObject* live = Instantiate(*go);
    return live->GetComponent<ParticleSystem>();
  }
};

TEST_F(ParticleTest, RateAndBurstsEmitTheirCountsAndParticlesLiveTheirLifetime) {
  struct Case {
    const char* what;
    float rate;
    std::vector<ParticleBurst> bursts;
    float lifetime;
    float seconds;
    int alive;
  };
  ParticleBurst at0;
  // The time is left at its default, so this burst goes off as soon as the system plays; the 0.1 s
  // case already finds all 12.
  at0.count = 12.f;
  ParticleBurst repeated;
  repeated.time = 0.5f;
  repeated.count = 5.f;
  // Three rounds of 5, at 0.5, 0.6 and 0.7 s: nothing is alive at 0.45 s and 15 are at 1 s.
  repeated.cycles = 3;
  repeated.interval = 0.1f;
  // The 0.505 s lifetime falls between frame 30 (0.5 s) and frame 31 (0.517 s), so rounding cannot
  // decide who is alive. With one particle every second frame, the ages left after a second are 0,
  // 2, ... 30 frames, which makes 16.
  const Case cases[] = {
      {"rate only", 30.f, {}, 10.f, 1.f, 30},
      {"rate, short lives", 30.f, {}, 0.505f, 1.f, 16},  // one every other frame, the last 0.5 s
      {"burst at start", 0.f, {at0}, 10.f, 0.1f, 12},
      {"burst cycles", 0.f, {repeated}, 10.f, 1.f, 15},
      {"burst before its time", 0.f, {repeated}, 10.f, 0.45f, 0},
      {"burst dies with its lifetime", 0.f, {at0}, 0.25f, 0.5f, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleSystem* ps = Make();
    ps->rateOverTime = c.rate;
    ps->bursts = c.bursts;
    ps->startLifetime = c.lifetime;
    // Longer than the longest case, so no system starts a second cycle and repeats its bursts
    // during the count.
    ps->duration = 5.f;
    ps->Play();
    // Rounded rather than truncated, so that a product like 0.45 × 60 gives 27 frames even if the
    // float lands just below it.
    Run(static_cast<int>(std::lround(c.seconds * 60.f)));
    EXPECT_EQ(ps->particleCount(), c.alive);
    DestroyImmediate(&ps->gameObject());
  }
}

TEST_F(ParticleTest, ALoopingSystemRepeatsItsBurstsAndOneShotEndsWithItsLastParticle) {
  ParticleSystem* loop = Make("Loop");
  loop->rateOverTime = 0.f;
  loop->duration = 0.5f;
  // Far longer than the run, so the count adds up the cycles: 4 each at 0, 0.5 and 1 s gives 12.
  // Ending at 1.1 s stays clear of the cycle boundary.
  loop->startLifetime = 10.f;
  ParticleBurst b;
  b.count = 4.f;
  loop->bursts = {b};
  loop->Play();
  Run(66);  // 1.1 s: three cycles have started
  EXPECT_EQ(loop->particleCount(), 12);
  EXPECT_TRUE(loop->isPlaying());

  ParticleSystem* once = Make("Once");
  once->looping = false;
  once->duration = 0.5f;
  once->rateOverTime = 20.f;
  once->startLifetime = 0.5f;
  once->Play();
  Run(36);  // 0.6 s: emission is over, particles from 0.1 s on still live
  // A one-shot system counts as playing until its last particle is gone, although it stopped
  // emitting at 0.5 s.
  EXPECT_FALSE(once->isEmitting());
  EXPECT_TRUE(once->isPlaying());
  EXPECT_GT(once->particleCount(), 0);
  // This brings the total to 1.1 s. A particle born as late as 0.5 s lives until 1 s, so none can
  // be left.
  Run(30);
  EXPECT_EQ(once->particleCount(), 0);
  EXPECT_FALSE(once->isPlaying());
  EXPECT_TRUE(once->isStopped());
}

TEST_F(ParticleTest, StopActionDestroyRemovesTheObjectOnceTheLastParticleHasGone) {
  ParticleSystem* ps = Make("Explosion");
  ps->looping = false;
  ps->duration = 0.2f;
  ps->rateOverTime = 0.f;
  // Lifetimes differ per particle: after 0.5 s those drawn above 0.5 remain, and 20 draws make it
  // very likely that there are some. After 0.7 s even the longest, 0.6, has run out.
  ps->startLifetime = MinMaxFloat(0.3f, 0.6f);
  ParticleBurst b;
  b.count = 20.f;
  ps->bursts = {b};
  ps->stopAction = ParticleSystemStopAction::Destroy;
  // The Ref tests false once the object is destroyed. The raw ps pointer gives no such sign and
  // must not be used after the second Run.
  Ref<GameObject> go = &ps->gameObject();
  ps->Play();
  Run(30);  // 0.5 s: some particles remain
  ASSERT_TRUE(go);
  EXPECT_GT(ps->particleCount(), 0);
  Run(12);  // 0.7 s: every lifetime is over
  EXPECT_FALSE(go) << "destroyed at the end of the frame the last particle died in";

  // A system that was never played does not remove itself when stopped.
  ParticleSystem* idle = Make("Idle");
  idle->stopAction = ParticleSystemStopAction::Destroy;
  Ref<GameObject> idleGo = &idle->gameObject();
  idle->Stop();
  Run(5);
  EXPECT_TRUE(idleGo);
}

TEST_F(ParticleTest, StopLetsParticlesDieAndClearEmptiesAtOnce) {
  ParticleSystem* ps = Make();
  ps->rateOverTime = 60.f;
  ps->startLifetime = 0.5f;
  ps->Play();
  Run(30);
  int before = ps->particleCount();
  // One particle a frame for 30 frames gives about 30. The loose bound keeps the test independent
  // of whether the oldest has just expired.
  ASSERT_GT(before, 20);

  ps->Stop();
  // Unlike a one-shot system that runs out, a stopped one no longer counts as playing even while
  // its particles are still alive.
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->isEmitting());
  // Six frames without emission lose only the oldest few, so the count falls but stays above zero.
  // The next 30 take the total to 0.6 s, past the 0.5 s lifetime.
  Run(6);
  EXPECT_GT(ps->particleCount(), 0);
  EXPECT_LT(ps->particleCount(), before);
  Run(30);
  EXPECT_EQ(ps->particleCount(), 0);

  ps->Play();
  Run(30);
  ASSERT_GT(ps->particleCount(), 0);
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isPlaying()) << "clearing does not stop emission";
  ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, PlayReachesChildSystemsAndMaxParticlesCaps) {
  ParticleSystem* parent = Make("Parent");
  auto* child = new GameObject("Sparks");
  child->transform().SetParent(&parent->transform());
  child->SetActive(false);  // set up before it wakes
  auto* sparks = child->AddComponent<ParticleSystem>();
  sparks->playOnAwake = false;
  sparks->rateOverTime = 1000.f;
  // At 1000 a second the half-second run asks for about 500 particles, so a count of 25 can only
  // come from this cap.
  sparks->maxParticles = 25;
  child->SetActive(true);
  parent->rateOverTime = 0.f;

  // Passing false starts the parent alone. The default also starts the children, and Stop reaches
  // them in the same way.
  parent->Play(false);
  EXPECT_FALSE(sparks->isPlaying());
  parent->Play();
  EXPECT_TRUE(sparks->isPlaying());
  Run(30);
  EXPECT_EQ(sparks->particleCount(), 25);
  parent->Stop();
  EXPECT_FALSE(sparks->isPlaying());
}

TEST_F(ParticleTest, ShapesStartParticlesWhereTheyShould) {
  struct Case {
    ParticleShapeType type;
    float radius, angle;
  };
  const Case cases[] = {{ParticleShapeType::Sphere, 2.f, 0.f},
                        {ParticleShapeType::Hemisphere, 2.f, 0.f},
                        {ParticleShapeType::Cone, 1.f, 30.f},
                        {ParticleShapeType::Box, 0.f, 0.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    ParticleSystem* ps = Make();
    ps->shape.shapeType = c.type;
    ps->shape.radius = c.radius;
    ps->shape.angle = c.angle;
    ps->shape.boxSize = {2, 4, 6};
    // In world space the particle positions include the emitter's offset, which the loop subtracts
    // again to compare them with the shape.
    ps->simulationSpace = ParticleSystemSimulationSpace::World;
    ps->transform().set_position({10, 0, 0});
    // Directions are read from the velocity, which would have no direction at speed zero.
    ps->startSpeed = 1.f;
    // Emit creates the particles at once without Play, and no frame runs before the checks, so the
    // positions are still the starting ones.
    ps->Emit(200);
    for (const auto& p : ps->particles()) {
      Vector3 local = p.position - Vector3(10, 0, 0);
      Vector3 dir = p.velocity.normalized();
      switch (c.type) {
        case ParticleShapeType::Sphere:
          ASSERT_LE(local.magnitude(), c.radius + 1e-4f);
          break;
        case ParticleShapeType::Hemisphere:
          ASSERT_LE(local.magnitude(), c.radius + 1e-4f);
          ASSERT_GE(dir.z, 0.f);
          break;
        case ParticleShapeType::Cone:
          // A cone starts its particles on the flat disc at its base, and its angle limits only
          // how far they lean away from forward.
          ASSERT_NEAR(local.z, 0.f, 1e-5f);
          ASSERT_LE(Vector2(local.x, local.y).magnitude(), c.radius + 1e-4f);
          ASSERT_LE(Vector3::Angle(dir, Vector3::forward()), c.angle + 0.01f);
          break;
        case ParticleShapeType::Box:
          // boxSize holds full edge lengths, so 2, 4 and 6 allow half of each, 1, 2 and 3, to
          // either side of the centre.
          ASSERT_LE(std::fabs(local.x), 1.f);
          ASSERT_LE(std::fabs(local.y), 2.f);
          ASSERT_LE(std::fabs(local.z), 3.f);
          ASSERT_NEAR(dir.z, 1.f, 1e-5f);
          break;
      }
    }
    DestroyImmediate(&ps->gameObject());
  }
}

TEST_F(ParticleTest, RangesReadFromDataAndGravityPullsDown) {
  auto* root = dynamic_cast<GameObject*>(AssetStore::Current().LoadFromText("fx/Dust", R"({
      "name": "Dust",
      "components": [{"type": "ParticleSystem", "playOnAwake": true, "looping": false, "duration": 1,
                      "startLifetime": [1, 2], "startSize": 0.5, "startColor": {"min": "#FF0000", "max": "#FFFF00"},
                      "startSpeed": 0, "gravityModifier": 1, "rateOverTime": 0,
                      "bursts": [{"time": 0, "count": [10, 10]}],
                      "shape": {"shapeType": "Sphere", "radius": 0.1}}]})",
                                                                             "Dust.json"));
  ASSERT_NE(root, nullptr);
  const auto* model = root->GetComponent<ParticleSystem>();
  EXPECT_FLOAT_EQ(model->startLifetime.min, 1.f);
  EXPECT_FLOAT_EQ(model->startLifetime.max, 2.f);
  EXPECT_FLOAT_EQ(model->startSize.min, 0.5f);
  EXPECT_EQ(model->startColor.max, Color(1, 1, 0, 1));

  ParticleSystem* ps = Instantiate(*root)->GetComponent<ParticleSystem>();
  EXPECT_TRUE(ps->isPlaying()) << "plays on awake";
  Run(30);
  // The shortest lifetime is 1 s, so the whole burst must still be there after half a second.
  ASSERT_EQ(ps->particleCount(), 10);
  for (const auto& p : ps->particles()) {
    EXPECT_GE(p.lifetime, 1.f);
    EXPECT_LE(p.lifetime, 2.f);
    // Both ends of the colour range have full red, so red is 1 whatever colour was drawn.
    EXPECT_FLOAT_EQ(p.color.r, 1.f);
    // Gravity near 9.8 gives a fall of about 1.2 units and a speed of about 4.9, so both limits
    // hold even for a particle that started 0.1 above the centre.
    EXPECT_LT(p.position.y, -0.5f) << "half a second of free fall";
    EXPECT_LT(p.velocity.y, -4.f);
  }

  try {
    AssetStore::Current().LoadFromText(
        "fx/Bad", R"({"name":"Bad","components":[{"type":"ParticleSystem","startSize":[1,2,3]}]})", "Bad.json");
    FAIL() << "a three-number range must be reported";
  } catch (const AssetError& e) {
    EXPECT_EQ(e.jsonPath(), "/components/0/startSize");
  }
}


TEST_F(ParticleTest, ColourOverLifeTintsByAgeAndDragSlowsParticles) {
  ParticleSystem* ps = Make();
  ps->colorOverLifetime = {{0.f, Color(1, 1, 1, 1)}, {0.5f, Color(1, 0.5f, 0, 1)}, {1.f, Color(0, 0, 0, 0)}};
  EXPECT_EQ(ps->ColorAt(-1.f), Color(1, 1, 1, 1)) << "before the first key";
  // Half-way between the keys at 0 and 0.5, so each channel is the mean of white and orange. The
  // check at 0.75 shows that alpha is blended as well.
  EXPECT_EQ(ps->ColorAt(0.25f), Color(1, 0.75f, 0.5f, 1));
  EXPECT_EQ(ps->ColorAt(0.75f), Color(0.5f, 0.25f, 0, 0.5f));
  EXPECT_EQ(ps->ColorAt(2.f), Color(0, 0, 0, 0)) << "after the last key";

  // A particle half-way through its life is drawn with the tint of that age, times its own colour.
  ps->startLifetime = 1.f;
  ps->startColor = Color(0.5f, 1, 1, 1);
  ps->rateOverTime = 0.f;
  ps->startSpeed = 10.f;
  ps->drag = 2.f;
  // Without a shape the particle starts at the emitter and flies straight along z, so z alone
  // shows the effect of drag.
  ps->shape.enabled = false;
  ps->Emit(1);
  Run(30);
  RenderFrame frame;
  ASSERT_EQ(ps->AppendTo(frame), 1);
  // With a lifetime of 1 the age in seconds is also the fraction of life that ColorAt takes.
  const float life = ps->particles()[0].age;
  EXPECT_NEAR(frame.billboards[0].color.r, 0.5f * ps->ColorAt(life).r, 1e-4f);
  EXPECT_NEAR(frame.billboards[0].color.g, ps->ColorAt(life).g, 1e-4f);
  // Two per second of drag for half a second leaves about e^-1 of the speed, and about 3.2 of the 5 units
  // the particle would cover without.
  EXPECT_NEAR(ps->particles()[0].velocity.z, 3.68f, 0.1f);
  // Summing 10 × e^(-2t) over half a second gives 5 × (1 - 0.368) = 3.16; the tolerance leaves
  // room for the frame steps.
  EXPECT_NEAR(ps->particles()[0].position.z, 3.2f, 0.15f);
}

TEST_F(ParticleTest, AMovingEmitterEmitsByDistanceAndAStillOneDoesNot) {
  ParticleSystem* ps = Make();
  ps->rateOverTime = 0.f;
  ps->rateOverDistance = 2.f;
  ps->startLifetime = 100.f;
  ps->simulationSpace = ParticleSystemSimulationSpace::World;
  ps->Play();
  Run(30);
  EXPECT_EQ(ps->particleCount(), 0) << "standing still";
  for (int i = 0; i < 60; ++i) {
    // Each step is 0.1 units, worth 0.2 particles, so the fraction has to carry over between
    // frames: one particle every fifth frame, 12 over 6 units.
    ps->transform().set_position({0.f, 0.f, (i + 1) * 0.1f});  // 6 units in a second
    Run(1);
  }
  EXPECT_EQ(ps->particleCount(), 12);
  // Particles stay where they were dropped, strung out along the way.
  float first = 1e9f, last = -1e9f;
  for (const auto& p : ps->particles()) first = std::min(first, p.position.z), last = std::max(last, p.position.z);
  EXPECT_LT(first, 1.f);
  EXPECT_GT(last, 5.f);
  // Switched off (a wheel in the air), the way it goes meanwhile adds nothing when it is back on.
  ps->emissionEnabled = false;
  // Counted, this jump of 14 units would add 28 particles. Only the later step from 20 to 21
  // counts, adding 2 to the 12.
  ps->transform().set_position({0.f, 0.f, 20.f});
  Run(1);
  ps->emissionEnabled = true;
  Run(1);
  ps->transform().set_position({0.f, 0.f, 21.f});
  Run(1);
  EXPECT_EQ(ps->particleCount(), 14);
}

// Detail thins every kind of emission but never empties a burst, and a system may opt out.
TEST_F(ParticleTest, LowDetailEmitsAndDrawsFewerParticles) {
  struct Case {
    const char* what;
    float detail;
    bool scales;
    int burst, rate;  // particles alive after one second from a burst of 40 and 30 a second
  };
  // A third of the burst is 40 × 0.33 = 13.2, giving 13, and the rate falls to 9.9 a second, of
  // which 9 are whole after one second.
  const Case cases[] = {
      {"full", 1.f, true, 40, 30},
      {"a third", 0.33f, true, 13, 9},
      {"none: a burst keeps one", 0.f, true, 1, 0},
      {"opted out", 0.33f, false, 40, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QualitySettings::particleDetail = c.detail;
    ParticleSystem* burst = Make("Burst");
    burst->rateOverTime = 0.f;
    burst->startLifetime = 10.f;
    burst->scaleWithDetail = c.scales;
    ParticleBurst b;
    b.count = 40.f;
    burst->bursts = {b};
    ParticleSystem* rate = Make("Rate");
    rate->rateOverTime = 30.f;
    rate->startLifetime = 10.f;
    rate->scaleWithDetail = c.scales;
    burst->Play();
    rate->Play();
    Run(60);
    EXPECT_EQ(burst->particleCount(), c.burst);
    EXPECT_EQ(rate->particleCount(), c.rate);
    RenderFrame frame;
    render().BuildFrame(frame);
    EXPECT_EQ(render().particlesDrawn(), c.burst + c.rate);
    // Both systems go before the next case, since particlesDrawn covers the whole scene and would
    // include leftovers.
    DestroyImmediate(&burst->gameObject());
    DestroyImmediate(&rate->gameObject());
  }
  // The loop checks with EXPECT, which carries on after a failure, so this reset is reached even
  // when a case fails.
  QualitySettings::ResetToDefaults();
  EXPECT_EQ(QualitySettings::particleDetail, 1.f);
}

}  // namespace
}  // namespace ih
