/*
 * Drives a World frame by frame with Tick and checks which behaviour callbacks run, in what order
 * and when. Recorder components append "name.callback" to the running test's log through a global
 * pointer that the fixture sets and clears, and tests compare that log with an expected sequence.
 * Several tests clear the log after set-up, so that only the frames under study count. The
 * expected FixedUpdate counts rest on fixed steps of 0.02 s.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/Instantiate.h"

namespace ih {
namespace {

// Null outside a test, which turns Rec into a no-op, so a callback that comes after TearDown does
// not write to a log about to be destroyed.
std::vector<std::string>* gLog = nullptr;
void Rec(const std::string& who, const char* what) {
  if (gLog) gLog->push_back(who + "." + what);
}

class Recorder : public Behaviour {
 public:
  Ref<GameObject> spawnTemplate;  // instantiated during the first Update when set
  bool spawned = false;
  void Awake() override { Rec(name_of(), "Awake"); }
  void OnEnable() override { Rec(name_of(), "OnEnable"); }
  void Start() override { Rec(name_of(), "Start"); }
  void FixedUpdate() override { Rec(name_of(), "FixedUpdate"); }
  void Update() override {
    Rec(name_of(), "Update");
    // The flag limits this to one clone, however many frames follow. The clone's own spawnTemplate
    // is empty, so it spawns nothing.
    if (spawnTemplate && !spawned) {
      spawned = true;
      Instantiate(*spawnTemplate);
    }
  }
  void LateUpdate() override { Rec(name_of(), "LateUpdate"); }
  void OnDisable() override { Rec(name_of(), "OnDisable"); }
  void OnDestroy() override { Rec(name_of(), "OnDestroy"); }
  std::string name_of() const { return gameObject().name(); }
};
IH_COMPONENT(Recorder, Behaviour) { t.Field("spawnTemplate", &Recorder::spawnTemplate); }

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { gLog = &log; }
  void TearDown() override { gLog = nullptr; }
  std::vector<std::string> log;
  World world;
};

// A clone made in Update gets Awake and OnEnable inside the Instantiate call, ahead of A's
// LateUpdate, but no Update or LateUpdate in that frame. Its Start comes at the head of the next
// frame, before the fixed step. The template itself leaves no entry in the log, and the test has
// to delete it.
TEST_F(LifecycleTest, CallbackOrderOverThreeFramesWithAnObjectMadeInUpdate) {
  GameObject* tmpl = GameObject::CreateTemplate("B");
  tmpl->AddComponent<Recorder>();
  auto* a = new GameObject("A");
  auto* ra = a->AddComponent<Recorder>();
  ra->spawnTemplate = tmpl;

  const float frame = 1.f / 60.f;
  for (int i = 0; i < 3; ++i) {
    log.push_back("-- frame " + std::to_string(i + 1));
    world.Tick(frame);
  }
  // Frame 1 (t = 0.0167): no fixed step yet. Frame 2 (0.0333): one. Frame 3 (0.05): one.
  std::vector<std::string> expected = {
      "A.Awake", "A.OnEnable",
      "-- frame 1", "A.Start", "A.Update", "B(Clone).Awake", "B(Clone).OnEnable", "A.LateUpdate",
      "-- frame 2", "B(Clone).Start", "A.FixedUpdate", "B(Clone).FixedUpdate", "A.Update", "B(Clone).Update",
      "A.LateUpdate", "B(Clone).LateUpdate",
      "-- frame 3", "A.FixedUpdate", "B(Clone).FixedUpdate", "A.Update", "B(Clone).Update", "A.LateUpdate",
      "B(Clone).LateUpdate"};
  EXPECT_EQ(log, expected);
  delete tmpl;
}

// Both routines wait 0.05 s over and over, one on real time and one on game time. A second of
// frames at scale zero must move only the first; a second at scale one must then give 1 / 0.02 =
// 50 fixed steps and move the other too.
TEST_F(LifecycleTest, TimeScaleZeroStopsFixedStepsButNotRealtimeRoutines) {
  auto* a = new GameObject("A");
  auto* r = a->AddComponent<Recorder>();
  int realTicks = 0, gameTicks = 0;
  struct Helper {
    static Routine Real(int& n) {
      for (;;) {
        co_await Wait::Realtime(0.05f);
        ++n;
      }
    }
    static Routine Game(int& n) {
      for (;;) {
        co_await Wait::Seconds(0.05f);
        ++n;
      }
    }
  };
  r->StartCoroutine(Helper::Real(realTicks));
  r->StartCoroutine(Helper::Game(gameTicks));
  Time::set_timeScale(0.f);
  log.clear();
  for (int i = 0; i < 60; ++i) world.Tick(1.f / 60.f);
  EXPECT_EQ(std::count(log.begin(), log.end(), "A.FixedUpdate"), 0);
  EXPECT_EQ(gameTicks, 0);
  // One second holds 20 waits of 0.05 s; 19 passes too, since rounding can push the last one past
  // the final frame.
  EXPECT_GE(realTicks, 19);
  EXPECT_LE(realTicks, 20);
  EXPECT_FLOAT_EQ(Time::time(), 0.f);
  Time::set_timeScale(1.f);
  log.clear();
  for (int i = 0; i < 60; ++i) world.Tick(1.f / 60.f);
  EXPECT_EQ(std::count(log.begin(), log.end(), "A.FixedUpdate"), 50);
  EXPECT_GE(gameTicks, 19);
}

TEST_F(LifecycleTest, FixedStepsCatchUpWithGameTimeAndLongFramesAreCapped) {
  auto* a = new GameObject("A");
  a->AddComponent<Recorder>();
  world.Tick(0.1f);  // five fixed steps
  EXPECT_EQ(std::count(log.begin(), log.end(), "A.FixedUpdate"), 5);
  log.clear();
  world.Tick(5.f);  // a hitch: the game clock moves at most a third of a second
  EXPECT_NEAR(Time::deltaTime(), 1.f / 3.f, 1e-6);
  // Game time is now 0.1 + 0.3333 = 0.4333 s, which holds 21 whole steps of 0.02 s; five have
  // already run, so 16 are left.
  EXPECT_EQ(std::count(log.begin(), log.end(), "A.FixedUpdate"), 16);
}

// Destroying the parent takes the child along, but the child still gets its LateUpdate before
// OnDisable and OnDestroy. After the second Tick the raw pointers a and rc dangle, so only the
// Refs may be read.
TEST_F(LifecycleTest, DestroyWaitsForTheEndOfTheFrameThenRefsReadEmpty) {
  auto* a = new GameObject("A");
  auto* child = new GameObject("Child");
  child->transform().SetParent(&a->transform());
  auto* rc = child->AddComponent<Recorder>();
  Ref<GameObject> ra(a);
  Ref<Recorder> rrc(rc);
  // At 0.016 s no fixed step is due yet; the second Tick reaches 0.032 s, which is why the
  // expected log starts with one FixedUpdate.
  world.Tick(0.016f);
  log.clear();

  struct Killer : Behaviour {
    GameObject* victim = nullptr;
    bool seenAlive = false;
    void Update() override {
      if (victim) {
        Destroy(victim);
        victim = nullptr;
      }
    }
    void LateUpdate() override { seenAlive = World::Current().Find("A") != nullptr; }
  };
  auto* k = (new GameObject("K"))->AddComponent<Killer>();
  k->victim = a;
  world.Tick(0.016f);
  EXPECT_TRUE(k->seenAlive) << "the object lives until the end of the frame";
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rrc);
  EXPECT_EQ(log, (std::vector<std::string>{"Child.FixedUpdate", "Child.Update", "Child.LateUpdate", "Child.OnDisable",
                                           "Child.OnDestroy"}));
}

TEST_F(LifecycleTest, DelayedDestroyCountsGameTime) {
  auto* a = new GameObject("A");
  Ref<GameObject> ra(a);
  Destroy(a, 0.5f);
  // 29 frames make 0.483 s, short of the delay. The 30th lands on 0.5 s, where rounding could go
  // either way, so one more frame follows before the check.
  for (int i = 0; i < 29; ++i) world.Tick(1.f / 60.f);
  EXPECT_TRUE(ra);
  world.Tick(1.f / 60.f);
  world.Tick(1.f / 60.f);
  EXPECT_FALSE(ra);
}

TEST_F(LifecycleTest, DeactivationRunsOnDisableAndStopsRoutinesActivationWakesLateComponents) {
  auto* a = new GameObject("A");
  auto* r = a->AddComponent<Recorder>();
  int ticks = 0;
  struct H {
    static Routine Count(int& n) {
      for (;;) {
        co_await Wait::Frame();
        ++n;
      }
    }
  };
  r->StartCoroutine(H::Count(ticks));
  world.Tick(0.016f);
  world.Tick(0.016f);
  EXPECT_EQ(ticks, 2);
  log.clear();
  a->SetActive(false);
  EXPECT_EQ(log, std::vector<std::string>{"A.OnDisable"});
  world.Tick(0.016f);
  a->SetActive(true);
  world.Tick(0.016f);
  EXPECT_EQ(ticks, 2) << "a deactivated object's routines are gone for good";

  // A component added while its object is inactive wakes when the object is activated.
  auto* b = new GameObject("B");
  b->SetActive(false);
  log.clear();
  b->AddComponent<Recorder>();
  EXPECT_TRUE(log.empty());
  b->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"B.Awake", "B.OnEnable"}));
}

TEST_F(LifecycleTest, DisabledBehaviourGetsNoUpdatesAndStartWaitsForEnable) {
  auto* a = new GameObject("A");
  auto* r = a->AddComponent<Recorder>();
  r->set_enabled(false);
  EXPECT_EQ(log, (std::vector<std::string>{"A.Awake", "A.OnEnable", "A.OnDisable"}));
  log.clear();
  // 0.05 s holds two fixed steps, yet the disabled behaviour gets neither them nor Start. The next
  // Tick brings the total to 0.07 s, which adds one step, hence the single FixedUpdate below.
  world.Tick(0.05f);
  EXPECT_TRUE(log.empty());
  log.clear();
  r->set_enabled(true);
  world.Tick(0.02f);
  EXPECT_EQ(log, (std::vector<std::string>{"A.OnEnable", "A.Start", "A.FixedUpdate", "A.Update", "A.LateUpdate"}));
}

TEST_F(LifecycleTest, ExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
  struct Thrower : Behaviour {
    void Update() override { throw std::runtime_error("boom"); }
  };
  (new GameObject("T"))->AddComponent<Thrower>();
  auto* a = new GameObject("A");
  a->AddComponent<Recorder>();
  Log::SetConsole(false);
  LogCapture cap;
  world.Tick(0.016f);
  Log::SetConsole(true);
  EXPECT_TRUE(cap.Contains("Update of 'T' threw: boom"));
  EXPECT_NE(std::find(log.begin(), log.end(), "A.Update"), log.end());

  // A scene-loaded listener is game code too: one that throws stops neither the load nor the others.
  world.SetSceneBuilder([](World&, const std::string&) { return true; });
  int heard = 0;
  // The throwing listener is added ahead of the counting one, so that its exception has a chance
  // to cut the second call off.
  world.AddSceneLoadedListener([](const std::string&) { throw std::runtime_error("no menu"); });
  world.AddSceneLoadedListener([&](const std::string&) { ++heard; });
  Log::SetConsole(false);
  EXPECT_TRUE(world.LoadSceneNow("Next"));
  Log::SetConsole(true);
  EXPECT_EQ(heard, 1);
  EXPECT_TRUE(cap.Contains("A scene-loaded listener threw: no menu"));
}

}  // namespace
}  // namespace ih
