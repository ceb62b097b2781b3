/*
 * Drives Animator through whole frames and checks states, events, poses and log messages from the
 * outside. Most tests build a figure from a controller written as JSON, attach receivers that
 * record their calls, let time pass with Tick or Run, and compare the result. The expected counts
 * follow from clip lengths, speeds and elapsed time, so changing one of those numbers means
 * working out the others again. Two controllers, a soldier's machine and a pair of clips with
 * events, are shared by several tests; the rest sit next to the test that needs them.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/anim/Animator.h"
#include "engine/testing/AllocCounter.h"
#include "engine/anim/testing/AnimFixture.h"
#include "engine/reflect/Instantiate.h"

namespace ih {
namespace {

using animtest::AnimTestOtherReceiver;
using animtest::AnimTestReceiver;

// A foot soldier's machine: idle/run by speed, an attack on a trigger that returns by exit time, aiming on
// a bool, a weapon switch on an int, and death from anywhere.
constexpr const char* kSoldier = R"({"type": "AnimatorController",
  "parameters": [{"name": "Speed", "type": "Float"}, {"name": "Attack", "type": "Trigger"},
                 {"name": "Death", "type": "Trigger"}, {"name": "Aiming", "type": "Bool"},
                 {"name": "Weapon", "type": "Int", "defaultInt": 1}],
  "layers": [{"name": "Base", "defaultState": "Idle",
    "states": [{"name": "Idle", "clip": {"length": 1, "loop": true}},
               {"name": "Run", "clip": {"length": 0.5, "loop": true}},
               {"name": "Attack", "clip": {"length": 0.5, "events": [{"time": 0.25, "function": "Fire"}]}},
               {"name": "Aim"},
               {"name": "Holster"},
               {"name": "Death", "clip": {"length": 1.5}}],
    "transitions": [
      {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.5}]},
      {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Speed", "mode": "Less", "threshold": 0.5}]},
      {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "Attack"}]},
      {"from": "Attack", "to": "Idle", "exitTime": 1},
      {"from": "Idle", "to": "Aim", "conditions": [{"parameter": "Aiming"}]},
      {"from": "Aim", "to": "Idle", "conditions": [{"parameter": "Aiming", "mode": "IfNot"}]},
      {"from": "Idle", "to": "Holster", "conditions": [{"parameter": "Weapon", "mode": "Equals", "threshold": 0}]},
      {"anyState": true, "to": "Death", "conditions": [{"parameter": "Death"}]}]}]})";

class AnimatorTest : public animtest::AnimFixture {
 protected:
  // The frame played here leaves the machine in Idle: Speed is 0, Weapon defaults to 1 and nothing
  // else is set, so no transition out of Idle holds.
  Animator* Soldier() {
    Animator* a = Figure(Controller(kSoldier));
    world.Tick(1 / 60.f);
    return a;
  }
};

TEST_F(AnimatorTest, ATriggerMovesTheMachineOnceAndIsConsumed) {
  Animator* a = Soldier();
  EXPECT_TRUE(a->IsInState(0, "Idle"));
  a->SetTrigger("Attack");
  EXPECT_TRUE(a->GetBool("Attack"));
  world.Tick(1 / 60.f);
  EXPECT_TRUE(a->IsInState(0, "Attack"));
  EXPECT_FALSE(a->GetBool("Attack")) << "the transition used it up";
  // With the frame above this makes about 0.47 s of a 0.5 s clip, just short of exit time 1.
  Run(0.45f);
  EXPECT_TRUE(a->IsInState(0, "Attack")) << "leaves only at its exit time";
  // Now about 0.57 s in all, enough to complete the pass and take the exit on a following frame.
  Run(0.1f);
  EXPECT_TRUE(a->IsInState(0, "Idle"));
  Run(1.f);
  EXPECT_TRUE(a->IsInState(0, "Idle")) << "a consumed trigger does not attack again";

  // A trigger no transition of the current state tests stays set until one does.
  a->SetFloat("Speed", 1);
  world.Tick(1 / 60.f);
  ASSERT_TRUE(a->IsInState(0, "Run"));
  // Run has a single transition of its own, back to Idle on Speed, so nothing here tests Attack
  // and the trigger has to survive.
  a->SetTrigger("Attack");
  Run(0.5f);
  EXPECT_TRUE(a->IsInState(0, "Run"));
  EXPECT_TRUE(a->GetBool("Attack"));
  a->SetFloat("Speed", 0);
  world.Tick(1 / 60.f);
  EXPECT_TRUE(a->IsInState(0, "Idle"));
  // A layer takes at most one transition per frame: the previous frame went from Run to Idle, and
  // this one goes from Idle to Attack.
  world.Tick(1 / 60.f);
  EXPECT_TRUE(a->IsInState(0, "Attack"));
  EXPECT_FALSE(a->GetBool("Attack"));
}

TEST_F(AnimatorTest, ConditionsOnFloatsBoolsAndInts) {
  struct Case {
    const char* name;
    std::function<void(Animator&)> set;
    const char* state;  // after one frame from Idle
  };
  // The threshold 0.5 is exact in binary, so the boundary case is a true equality and not a
  // rounding accident.
  const Case cases[] = {
      {"float above the threshold", [](Animator& a) { a.SetFloat("Speed", 0.6f); }, "Run"},
      {"float at the threshold is not greater", [](Animator& a) { a.SetFloat("Speed", 0.5f); }, "Idle"},
      {"negative float", [](Animator& a) { a.SetFloat("Speed", -3); }, "Idle"},
      {"bool true", [](Animator& a) { a.SetBool("Aiming", true); }, "Aim"},
      {"bool false", [](Animator& a) { a.SetBool("Aiming", false); }, "Idle"},
      {"int equal", [](Animator& a) { a.SetInteger("Weapon", 0); }, "Holster"},
      {"int not equal", [](Animator& a) { a.SetInteger("Weapon", 2); }, "Idle"},
      {"two hold: the earlier transition wins",
       [](Animator& a) {
         // Idle to Run is listed before Idle to Aim, so it wins although both conditions hold. The
         // order of the calls here does not matter.
         a.SetBool("Aiming", true);
         a.SetFloat("Speed", 2);
       },
       "Run"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new figure for each case, so no parameter or state carries over from the one before.
    Animator* a = Soldier();
    c.set(*a);
    world.Tick(1 / 60.f);
    EXPECT_EQ(a->GetCurrentStateName(0), c.state);
  }

  // The way back out: both sides of a bool and of a float.
  Animator* a = Soldier();
  a->SetBool("Aiming", true);
  // Goes to Aim; clearing the bool then satisfies the IfNot transition back.
  world.Tick(1 / 60.f);
  a->SetBool("Aiming", false);
  world.Tick(1 / 60.f);
  EXPECT_TRUE(a->IsInState(0, "Idle"));
  a->SetFloat("Speed", 1);
  world.Tick(1 / 60.f);
  // Below the same 0.5 that had to be exceeded on the way in, so Run returns to Idle.
  a->SetFloat("Speed", 0.2f);
  world.Tick(1 / 60.f);
  EXPECT_TRUE(a->IsInState(0, "Idle"));
}

TEST_F(AnimatorTest, AnAnyStateTransitionWinsFromEveryStateAndDoesNotRestartItself) {
  // Holster has no transition of its own, so the any-state one is its single way out.
  for (const char* from : {"Idle", "Run", "Attack", "Aim", "Holster"}) {
    SCOPED_TRACE(from);
    Animator* a = Soldier();
    // Play enters the state directly, which spares setting up the conditions that would lead
    // there.
    a->Play(from);
    // Conditions that would also take the own transitions of Idle.
    a->SetFloat("Speed", 2);
    a->SetBool("Aiming", true);
    a->SetTrigger("Death");
    world.Tick(1 / 60.f);
    EXPECT_TRUE(a->IsInState(0, "Death"));
    EXPECT_FALSE(a->GetBool("Death"));
  }
  Animator* a = Soldier();
  a->SetTrigger("Death");
  Run(0.5f);
  float before = a->GetCurrentNormalizedTime(0);
  // The machine already heads for Death and the transition does not allow itself as a target, so
  // it is skipped and the time must simply move on.
  a->SetTrigger("Death");
  world.Tick(1 / 60.f);
  EXPECT_TRUE(a->IsInState(0, "Death"));
  EXPECT_GT(a->GetCurrentNormalizedTime(0), before) << "no restart into itself";
  // About 3.5 s of a 1.5 s clip is 2.3 passes, past the 2 checked below.
  Run(3.f);
  EXPECT_GT(a->GetCurrentNormalizedTime(0), 2.f) << "a clip that does not loop keeps counting past its end";
}

// Events at the start, inside and at the very end of a looping clip, and in one that plays once.
constexpr const char* kEvents = R"({"type": "AnimatorController",
  "layers": [{"states": [
    {"name": "Loop", "clip": {"length": 1, "loop": true, "events": [
      {"time": 0, "function": "Say", "string": "step"},
      {"time": 0.05, "function": "Hit", "float": 2.5},
      {"time": 0.95, "function": "Fire"},
      {"time": 1, "function": "Count", "int": 7}]}},
    {"name": "Once", "clip": {"length": 1, "events": [
      {"time": 0.5, "function": "Fire"}, {"time": 1, "function": "Count", "int": 1}]}}]}]})";

TEST_F(AnimatorTest, ClipEventsFireOncePerPassAcrossLoopWrapsAndScaleWithSpeed) {
  struct Case {
    const char* name;
    float speed;
    float frame;  // seconds per frame; 0.3 s frames cross a wrap with events on both sides of it
    size_t starts, ends;  // events near the start of a pass, and near or at its end
  };
  // 3.3 s of game time, so no pass boundary falls near the end of the run.
  const Case cases[] = {
      {"normal speed", 1, 0.3f, 4, 3},
      {"speed 2 fires twice as often", 2, 0.3f, 7, 6},
      {"half speed", 0.5f, 0.3f, 2, 1},
      {"several passes in one frame", 7, 0.3f, 24, 23},
      {"small frames", 1, 1 / 60.f, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Animator* a = Figure(Controller(kEvents));
    auto* r = a->gameObject().AddComponent<AnimTestReceiver>();
    a->speed = c.speed;
    Run(3.3f, c.frame);
    // At speed 1 the run covers 3.3 passes: four starts, at 0, 1, 2 and 3, and three ends. Speed 7
    // covers 23.1 passes, 2.1 of them in each frame, which gives 24 starts and 23 ends.
    EXPECT_EQ(r->strings.size(), c.starts);
    EXPECT_EQ(r->floats.size(), c.starts);
    EXPECT_EQ(static_cast<size_t>(r->fires), c.ends);
    EXPECT_EQ(r->ints.size(), c.ends) << "an event at the very end fires as each pass completes";
    if (!r->strings.empty()) {
      EXPECT_EQ(r->strings.front(), "step");
      EXPECT_EQ(r->floats.front(), 2.5f);
      EXPECT_EQ(r->ints.front(), 7);
    }
  }

  Animator* a = Figure(Controller(kEvents));
  auto* r = a->gameObject().AddComponent<AnimTestReceiver>();
  a->Play("Once");
  // Time enough for about five passes, of which the first alone may fire. The frame from 0.9
  // overshoots the end, so it also checks that the event at exactly 1 is not lost.
  Run(5.f, 0.3f);
  EXPECT_EQ(r->fires, 1) << "a clip that does not loop fires its events in its one pass";
  EXPECT_EQ(r->ints, std::vector<int>{1});
}

TEST_F(AnimatorTest, NothingPlaysAtTimeScaleZeroUnlessTheAnimatorRunsOnUnscaledTime) {
  Animator* scaled = Figure(Controller(kEvents), "Scaled");
  auto* rs = scaled->gameObject().AddComponent<AnimTestReceiver>();
  Animator* unscaled = Figure(Controller(kEvents), "Unscaled");
  unscaled->updateMode = AnimatorUpdateMode::UnscaledTime;
  auto* ru = unscaled->gameObject().AddComponent<AnimTestReceiver>();
  Animator* soldier = Figure(Controller(kSoldier));
  // Stops between the events at 0.05 and 0.95, so one step has been heard and no Fire.
  Run(0.5f);
  ASSERT_EQ(rs->strings.size(), 1u);
  Time::set_timeScale(0);
  float paused = scaled->GetCurrentNormalizedTime(0);
  // Set during the pause: the parameter is stored at once, but transitions are evaluated only in
  // frames that have time to play.
  soldier->SetTrigger("Attack");
  // The unscaled animator is now at about 2.5 s, past its Fire events at 0.95 and 1.95.
  Run(2.f);
  EXPECT_EQ(scaled->GetCurrentNormalizedTime(0), paused);
  EXPECT_EQ(rs->fires, 0);
  EXPECT_EQ(rs->strings.size(), 1u);
  EXPECT_TRUE(soldier->IsInState(0, "Idle")) << "transitions wait too";
  EXPECT_EQ(ru->fires, 2) << "0.95 s and 1.95 s of real time have passed";
  Time::set_timeScale(1);
  // Brings the scaled animator to about 1 s, so Fire at 0.95 goes off once; the two paused seconds
  // were not made up for.
  Run(0.5f);
  EXPECT_EQ(rs->fires, 1);
  // The trigger was kept through the pause and taken once time moved again.
  EXPECT_TRUE(soldier->IsInState(0, "Attack"));
}

TEST_F(AnimatorTest, AnEventReachesEveryBehaviourOfTheObjectThatHasTheMethodAndNoOther) {
  Animator* a = Figure(Controller(kEvents));
  GameObject& go = a->gameObject();
  auto* first = go.AddComponent<AnimTestReceiver>();
  auto* other = go.AddComponent<AnimTestOtherReceiver>();
  auto* second = go.AddComponent<AnimTestReceiver>();
  // Dispatch looks at the component list and the method name, not at whether the behaviour is
  // enabled.
  second->set_enabled(false);
  auto* child = GameObject::Create("Child", &go.transform())->AddComponent<AnimTestReceiver>();
  auto* stranger = GameObject::Create("Stranger")->AddComponent<AnimTestReceiver>();
  // Covers Hit at 0.05 and 1.05 but Fire just at 0.95, which explains two floats against one fire.
  Run(1.5f);
  EXPECT_EQ(first->fires, 1);
  EXPECT_EQ(other->fires, 1) << "another class with a method of that name";
  EXPECT_EQ(second->fires, 1) << "a disabled behaviour still receives events";
  EXPECT_EQ(first->floats, (std::vector<float>{2.5f, 2.5f}));
  EXPECT_TRUE(other->enabled());
  EXPECT_EQ(child->fires, 0) << "children are other objects";
  EXPECT_EQ(stranger->fires, 0);
}

TEST_F(AnimatorTest, AnEventNobodyReceivesWarnsOnceAndTheRestStillFire) {
  Animator* a = Figure(Controller(kEvents));
  auto* other = a->gameObject().AddComponent<AnimTestOtherReceiver>();  // has Fire only
  LogCapture log;
  // Fire comes at 0.95, 1.95 and 2.95. Say comes at the start of every pass, so there are several
  // chances to repeat its warning.
  Run(3.f);
  EXPECT_EQ(other->fires, 3);
  int sayWarnings = 0;
  // Counts the Say messages alone, because Hit and Count have no receiver either and warn as well.
  for (const LogEntry& e : log.entries())
    if (e.level == LogLevel::Warning && e.message.find("'Say'") != std::string::npos) ++sayWarnings;
  EXPECT_EQ(sayWarnings, 1);
  EXPECT_TRUE(log.Contains("Animator on 'Soldier': no behaviour has a method 'Hit' for the event of state 'Loop'"));
}

TEST_F(AnimatorTest, AReceiverThatDestroysTheObjectEndsTheFrameSafely) {
  Animator* a = Figure(Controller(R"({"type": "AnimatorController", "layers": [{"states": [
    {"name": "S", "clip": {"length": 1, "loop": true, "events": [
      {"time": 0.1, "function": "Vanish"}, {"time": 0.1, "function": "Fire"}, {"time": 0.2, "function": "Fire"}]}}]}]})"));
  a->gameObject().AddComponent<AnimTestReceiver>();
  auto* other = a->gameObject().AddComponent<AnimTestOtherReceiver>();
  // The raw pointers must not be used once the object is gone; these references turn false
  // instead.
  Ref<Animator> alive(a);
  Ref<AnimTestOtherReceiver> otherAlive(other);
  // The span from 0 to 0.3 covers all three events, so the object disappears while events are
  // still due and the loop has to stop there.
  world.Tick(0.3f);
  EXPECT_FALSE(alive);
  EXPECT_FALSE(otherAlive);
  // A further frame shows that the world goes on without the destroyed object.
  world.Tick(0.3f);
}

TEST_F(AnimatorTest, AReceiverThatThrowsIsLoggedAndTheOtherEventsStillFire) {
  Animator* a = Figure(Controller(R"({"type": "AnimatorController", "layers": [{"states": [
    {"name": "S", "clip": {"length": 1, "loop": true, "events": [
      {"time": 0.1, "function": "Jam"}, {"time": 0.1, "function": "Fire"}]}}]}]})"));
  a->gameObject().AddComponent<AnimTestReceiver>();
  auto* other = a->gameObject().AddComponent<AnimTestOtherReceiver>();
  LogCapture log;
  // Both events at 0.1 fall inside this one frame, so the exception must not end the frame's
  // dispatch.
  world.Tick(0.3f);
  EXPECT_EQ(other->fires, 1);
  EXPECT_TRUE(log.Contains("An animation event of 'Soldier' threw: the gun jammed"));
}

TEST_F(AnimatorTest, UnknownParametersAndWrongKindsWarnOncePerNameAndChangeNothing) {
  Animator* a = Soldier();
  LogCapture log;
  a->SetFloat("Sped", 1);
  a->SetFloat("Sped", 2);
  EXPECT_EQ(a->GetFloat("Sped"), 0.f);
  a->SetTrigger("Atack");
  // Three calls with Sped give one warning and Atack gives the other.
  EXPECT_EQ(log.entries().size(), 2u);
  EXPECT_TRUE(log.Contains("Animator on 'Soldier': no parameter 'Sped'"));

  a->SetFloat("Death", 1);  // a trigger
  // Also the wrong kind, since SetBool takes no triggers, but the name Death has already been
  // reported, so the count rises by one for both calls.
  a->SetBool("Death", true);
  EXPECT_EQ(log.entries().size(), 3u);
  EXPECT_TRUE(log.Contains("parameter 'Death' is a Trigger, SetFloat does not apply to it"));
  // Reading a trigger with GetBool is allowed, so this shows that neither setter changed it.
  EXPECT_FALSE(a->GetBool("Death"));
  EXPECT_EQ(a->GetInteger("Weapon"), 1) << "defaults come from the controller";

  a->SetLayerWeight(3, 1);
  // The same bad index again: an empty name comes back and no second warning is logged.
  EXPECT_EQ(a->GetCurrentStateName(3), "");
  EXPECT_EQ(log.entries().size(), 4u);
  EXPECT_TRUE(log.Contains("no layer 3 (it has 1)"));

  // Without a controller there is no shared graph, so the warning is remembered in the animator
  // itself.
  Animator* bare = Figure(nullptr, "Bare");
  bare->SetTrigger("Attack");
  bare->SetTrigger("Attack");
  EXPECT_TRUE(bare->parameters().empty());
  EXPECT_TRUE(log.Contains("Animator on 'Bare': no parameter 'Attack' (it has no controller)"));
  EXPECT_EQ(log.entries().size(), 5u);
  // A frame without a controller has nothing to play and must pass quietly.
  world.Tick(1 / 60.f);
}

// The soldier's upper-body layer: it follows its own machine whatever its weight, but only fires and
// poses at a weight above 0.
constexpr const char* kTwoLayers = R"({"type": "AnimatorController",
  "parameters": [{"name": "Shoot", "type": "Trigger"}, {"name": "Speed", "type": "Float"}],
  "layers": [
    {"name": "Base", "states": [{"name": "Idle"}, {"name": "Run"}],
     "transitions": [{"from": "Idle", "to": "Run", "conditions": [{"parameter": "Speed", "mode": "Greater"}]}]},
    {"name": "Upper", "defaultWeight": 0,
     "states": [{"name": "Empty"}, {"name": "Fire", "clip": {"length": 0.5, "events": [{"time": 0.1, "function": "Fire"}],
       "tracks": [{"path": "Arm", "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.2, "value": [-90, 0, 0]}]}]}}],
     "transitions": [{"from": "Empty", "to": "Fire", "conditions": [{"parameter": "Shoot"}]},
                     {"from": "Fire", "to": "Empty", "exitTime": 1}]}]})";

TEST_F(AnimatorTest, LayersRunTheirOwnMachinesAndWeightGatesEventsAndPoses) {
  Animator* a = Figure(Controller(kTwoLayers));
  auto* r = a->gameObject().AddComponent<AnimTestReceiver>();
  // The arm has to exist before the animator binds, because track paths are looked up then;
  // layerCount below binds it at the latest.
  Transform* arm = &GameObject::Create("Arm", &a->transform())->transform();
  ASSERT_EQ(a->layerCount(), 2);
  EXPECT_EQ(a->GetLayerIndex("Upper"), 1);
  EXPECT_EQ(a->GetLayerWeight(1), 0.f);

  a->SetTrigger("Shoot");
  a->SetFloat("Speed", 1);
  world.Tick(1 / 60.f);
  EXPECT_TRUE(a->IsInState(0, "Run"));
  EXPECT_TRUE(a->IsInState(1, "Fire"));
  // Longer than the 0.5 s clip, so the layer goes through Fire and back to Empty while its weight
  // is 0.
  Run(0.6f);
  EXPECT_TRUE(a->IsInState(1, "Empty"));
  EXPECT_EQ(r->fires, 0);
  EXPECT_EQ(arm->localRotation(), Quaternion::identity());

  a->SetLayerWeight(1, 7);
  EXPECT_EQ(a->GetLayerWeight(1), 1.f);
  a->SetTrigger("Shoot");
  // The frame that takes the transition already plays the clip, so the arm is 0.1 s into keys that
  // run from 0 to 0.2 s.
  Run(0.1f);
  EXPECT_NEAR(Quaternion::Angle(arm->localRotation(), Quaternion::Euler(-45, 0, 0)), 0, 1) << "halfway between the keys";
  // The layer is back in Empty by now. That state has no tracks, so nothing writes to the arm and
  // it keeps its last pose.
  Run(0.5f);
  EXPECT_EQ(r->fires, 1);
  EXPECT_NEAR(Quaternion::Angle(arm->localRotation(), Quaternion::Euler(-90, 0, 0)), 0, 0.1f) << "held after the last key";

  // Half weight blends with the pose the arm had before any layer moved it.
  a->SetLayerWeight(1, 0.5f);
  a->SetTrigger("Shoot");
  Run(0.3f);
  // The clip is past its last key at 90 degrees, and half of the way from rest is 45. Blending
  // from the arm's current pose would have left it near 90.
  EXPECT_NEAR(Quaternion::Angle(arm->localRotation(), Quaternion::identity()), 45, 1);
}

TEST_F(AnimatorTest, ACrossFadeDurationDelaysTheSwitch) {
  Animator* a = Figure(Controller(R"({"type": "AnimatorController",
    "parameters": [{"name": "Go", "type": "Trigger"}, {"name": "Die", "type": "Trigger"}],
    "layers": [{"states": [{"name": "A"}, {"name": "B"}, {"name": "Dead"}],
      "transitions": [{"from": "A", "to": "B", "duration": 0.25, "offset": 0.5, "conditions": [{"parameter": "Go"}]},
                      {"anyState": true, "to": "Dead", "conditions": [{"parameter": "Die"}]}]}]})"));
  a->SetTrigger("Go");
  // Shorter than the 0.25 s duration: the transition has fired and used its trigger, but A is
  // still playing.
  Run(0.2f);
  EXPECT_TRUE(a->IsInState(0, "A"));
  EXPECT_TRUE(a->IsInTransition(0));
  EXPECT_FALSE(a->GetBool("Go"));
  Run(0.1f);
  EXPECT_TRUE(a->IsInState(0, "B"));
  EXPECT_FALSE(a->IsInTransition(0));
  // The switch falls at 0.25 s of the 0.3 s played, which leaves about 0.05 s in B, whose default
  // clip lasts one second. The tolerance allows for the switch landing on a frame boundary.
  EXPECT_NEAR(a->GetCurrentNormalizedTime(0), 0.5f + 0.05f, 0.03f) << "starts at the offset";

  // Returns to A directly, so that the second cross-fade starts from a known state.
  a->Play("A");
  a->SetTrigger("Go");
  world.Tick(1 / 60.f);
  ASSERT_TRUE(a->IsInTransition(0));
  a->SetTrigger("Die");
  world.Tick(1 / 60.f);
  EXPECT_TRUE(a->IsInState(0, "Dead")) << "an any-state transition does not wait for a cross-fade";
  // Twice the length of the interrupted cross-fade: if its target were still waiting, B would have
  // replaced Dead by now.
  Run(0.5f);
  EXPECT_TRUE(a->IsInState(0, "Dead"));
}

TEST_F(AnimatorTest, SpeedsThatMakeNoSenseNeitherHangNorRunBackwards) {
  Animator* a = Figure(Controller(kEvents));
  auto* r = a->gameObject().AddComponent<AnimTestReceiver>();
  // Both count as speed 0, so the time stays at exactly 0 and not merely close to it.
  for (float s : {-1.f, std::nanf("")}) {
    a->speed = s;
    Run(1.f);
    EXPECT_EQ(a->GetCurrentNormalizedTime(0), 0.f);
  }
  a->speed = 1e30f;
  world.Tick(1 / 60.f);
  // From time 0 the cap gives 1000 full passes and an empty last span, so the event at 0.95 fires
  // exactly 1000 times.
  EXPECT_EQ(r->fires, 1000) << "a frame plays at most a thousand passes";
  EXPECT_TRUE(std::isfinite(a->GetCurrentNormalizedTime(0)));
}

// Enemies set their parameters every physics step.
TEST_F(AnimatorTest, ParametersTransitionsAndEventsAllocateNothingOnceWarm) {
  Animator* a = Soldier();
  a->gameObject().AddComponent<AnimTestReceiver>();
  Animator* e = Figure(Controller(kEvents));
  auto* er = e->gameObject().AddComponent<AnimTestReceiver>();
  // The receiver appends to these on each event; without the reserve their growth would be counted
  // against the animator.
  er->floats.reserve(100), er->ints.reserve(100), er->strings.reserve(100);  // the receiver's own lists
  auto cycle = [&](int i) {
    // Changes every 20 cycles, so the machine keeps moving between Idle and Run while attacks are
    // triggered every 50.
    a->SetFloat("Speed", i % 40 < 20 ? 1.f : 0.f);
    if (i % 50 == 0) a->SetTrigger("Attack");
    a->SetBool("Aiming", false);
    (void)a->IsInState(0, "Run");
    // Calls Update directly, so nothing else that a world frame does is counted.
    a->Update();
    e->Update();
  };
  Run(0.1f);
  // Lets one-time allocations happen before counting begins.
  for (int i = 0; i < 200; ++i) cycle(i);
  // Looked up before the scope opens, so that the search is not part of the count.
  auto* r = a->gameObject().GetComponent<AnimTestReceiver>();
  const int fired = r->fires;
  testing::AllocationScope scope;
  for (int i = 0; i < 400; ++i) cycle(i);
  EXPECT_EQ(scope.count(), 0u);
  // Guards against an empty success: a loop in which no event fired would not have tested dispatch
  // at all.
  EXPECT_GT(r->fires, fired) << "attacks fired their events meanwhile";
}

TEST_F(AnimatorTest, ATemplateCopyPlaysOnItsOwnAndAClipFileSharesItsEvents) {
  auto* tmpl = Resources::Load<GameObject>("templates/Gunner");
  ASSERT_NE(tmpl, nullptr);
  GameObject* one = Instantiate(*tmpl);
  GameObject* two = Instantiate(*tmpl);
  auto* a1 = one->GetComponent<Animator>();
  auto* a2 = two->GetComponent<Animator>();
  ASSERT_TRUE(a1 && a2);
  EXPECT_EQ(a1->controller.get(), a2->controller.get());
  EXPECT_EQ(a1->speed, 2.f);
  // Parameter values belong to each animator even when the controller is shared, so switching this
  // one off must leave the first in Shoot.
  a2->SetBool("Firing", false);
  Run(1.f);
  EXPECT_TRUE(a1->IsInState(0, "Shoot"));
  EXPECT_TRUE(a2->IsInState(0, "Idle"));
  // At speed 2 the 0.5 s clip takes 0.25 s, so one second holds four passes with one event each.
  EXPECT_EQ(one->GetComponent<AnimTestReceiver>()->fires, 4) << "a 0.5 s clip at speed 2 for a second";
  EXPECT_EQ(two->GetComponent<AnimTestReceiver>()->fires, 0);
  world.Tick(1 / 60.f);
}

}  // namespace
}  // namespace ih
