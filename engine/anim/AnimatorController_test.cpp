/*
 * Drives a controller's data through the three points at which a mistake in it can surface:
 * loading its text, playing it for the first time, and playing it again after MarkChanged. Loading
 * throws an AssetError that carries the file and a JSON path, while a problem found at play is
 * kept in the graph that the animators share, is logged once and leaves them without layers. The
 * first two tests are tables of JSON texts with one mistake each. The last fills the structs
 * directly, so its layer does not pass through the loader and has to be checked when the graph is
 * built.
 */
#include <gtest/gtest.h>

#include "engine/reflect/Json.h"
#include "engine/anim/Animator.h"
#include "engine/anim/testing/AnimFixture.h"

namespace ih {
namespace {

class AnimatorControllerTest : public animtest::AnimFixture {};

// One layer around the given states and transitions, with a float, a bool, an int and a trigger.
std::string OneLayer(const std::string& states, const std::string& transitions = "[]",
                     const std::string& extra = "") {
  // The pieces are joined as plain text. The extra piece lands directly behind the fourth
  // parameter, so a caller that adds a parameter has to begin with a comma, and the addition gets
  // index 4. States and transitions are whole JSON arrays, brackets included.
  return R"({"type": "AnimatorController",
    "parameters": [{"name": "Speed", "type": "Float"}, {"name": "Aiming", "type": "Bool"},
                   {"name": "Weapon", "type": "Int"}, {"name": "Death", "type": "Trigger"})" +
         extra + R"(],
    "layers": [{"name": "Base", "states": )" + states + R"(, "transitions": )" + transitions + "}]}";
}

// OneLayer names no default state, so play begins in the first one, Idle. Neither state has a
// clip, so each lasts one second and loops.
constexpr const char* kTwoStates = R"([{"name": "Idle"}, {"name": "Run"}])";

// The expected path is not always a field that the text contains: an unnamed state is reported at
// its absent name, while a condition without a parameter is reported at the condition itself.
TEST_F(AnimatorControllerTest, ALayerThatCannotPlayIsRefusedWithItsFileAndJsonPath) {
  struct Case {
    const char* name;
    std::string json;
    const char* path;
    const char* message;
  };
  // The cases with a wrong state name or offset carry an exit time of 1, which satisfies the rule
  // that a transition needs conditions or an exit time, so that rule cannot be the one that fails.
  // Two ranges differ at their upper end: an offset of exactly 1 is refused, while an event may
  // sit at the clip's very end.
  const Case cases[] = {
      {"transition to no state", OneLayer(kTwoStates, R"([{"from": "Idle", "to": "Jump", "exitTime": 1}])"),
       "/layers/0/transitions/0/to", "no state 'Jump' in this layer"},
      {"transition from no state", OneLayer(kTwoStates, R"([{"from": "Walk", "to": "Run", "exitTime": 1}])"),
       "/layers/0/transitions/0/from", "no state 'Walk' in this layer"},
      {"any state with a from", OneLayer(kTwoStates, R"([{"anyState": true, "from": "Idle", "to": "Run", "exitTime": 1}])"),
       "/layers/0/transitions/0/from", "an any-state transition has no \"from\""},
      {"fires every frame", OneLayer(kTwoStates, R"([{"from": "Idle", "to": "Run"}])"), "/layers/0/transitions/0",
       "a transition needs conditions or an exit time"},
      {"offset past the end", OneLayer(kTwoStates, R"([{"from": "Idle", "to": "Run", "exitTime": 1, "offset": 1}])"),
       "/layers/0/transitions/0/offset", "an offset is a normalised time from 0 up to 1"},
      {"condition mode", OneLayer(kTwoStates, R"([{"from": "Idle", "to": "Run", "conditions": [{"parameter": "Speed", "mode": "Bigger"}]}])"),
       "/layers/0/transitions/0/conditions/0/mode", "'Bigger' is not a AnimatorConditionMode"},
      {"condition without parameter", OneLayer(kTwoStates, R"([{"from": "Idle", "to": "Run", "conditions": [{"mode": "If"}]}])"),
       "/layers/0/transitions/0/conditions/0", "a condition names the \"parameter\" it tests"},
      {"two states of one name", OneLayer(R"([{"name": "Idle"}, {"name": "Idle"}])"), "/layers/0/states/1",
       "a second state named 'Idle'"},
      {"unnamed state", OneLayer(R"([{"speed": 2}])"), "/layers/0/states/0/name", "a state needs a name"},
      {"negative state speed", OneLayer(R"([{"name": "Idle", "speed": -1}])"), "/layers/0/states/0/speed",
       "a state's speed is a number of at least 0"},
      {"misspelt field", OneLayer(R"([{"name": "Idle", "lenght": 1}])"), "/layers/0/states/0/lenght",
       "'AnimatorState' has no field 'lenght'"},
      {"loop is a bool", OneLayer(R"([{"name": "Idle", "loop": "yes"}])"), "/layers/0/states/0/loop",
       "expected true or false"},
      {"clip without length", OneLayer(R"([{"name": "Idle", "clip": {"length": 0}}])"),
       "/layers/0/states/0/clip/length", "a clip needs a positive length in seconds"},
      {"event after the end", OneLayer(R"([{"name": "Idle", "clip": {"length": 1, "events": [{"time": 1.5, "function": "Fire"}]}}])"),
       "/layers/0/states/0/clip/events/0/time", "an event time lies within the clip (0 to 1 s), found 1.5"},
      {"event without function", OneLayer(R"([{"name": "Idle", "clip": {"events": [{"time": 0.5}]}}])"),
       "/layers/0/states/0/clip/events/0", "an event names the \"function\" it calls"},
      {"pose keys out of order",
       OneLayer(R"([{"name": "Idle", "clip": {"tracks": [{"path": "Arm", "keys": [{"time": 0.5}, {"time": 0.25}]}]}}])"),
       "/layers/0/states/0/clip/tracks/0/keys/1/time", "keys are in time order"},
      {"default state", R"({"type": "AnimatorController", "layers": [{"defaultState": "Walk", "states": [{"name": "Idle"}]}]})",
       "/layers/0/defaultState", "no state 'Walk' in this layer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Getting past the load means that nothing was thrown, which is the failure here. ADD_FAILURE
    // and EXPECT do not leave the test, so the remaining cases still run.
    try {
      AssetStore::Current().LoadFromText("anim/Bad", c.json, "anim/Bad.json");
      ADD_FAILURE() << "loaded";
    } catch (const AssetError& e) {
      EXPECT_EQ(e.file(), "anim/Bad.json");
      EXPECT_EQ(e.jsonPath(), c.path);
      // File and path have to match exactly, but the message need only contain the expected words.
      EXPECT_NE(e.message().find(c.message), std::string::npos) << e.message();
    }
  }
}

// These mistakes cannot be seen from one layer alone, since they depend on the parameter list, so
// the texts load and the problem appears only when the graph is built for play.
TEST_F(AnimatorControllerTest, ProblemsWithParametersOrClipFilesAreLoggedOnceWhenFirstPlayed) {
  struct Case {
    const char* name;
    std::string json;
    const char* error;  // after "<file>: "
  };
  // Leaves its brackets open: each case appends one condition and then closes the condition list,
  // the transition and the transition list.
  const char* toRun = R"([{"from": "Idle", "to": "Run", "conditions": [)";
  const Case cases[] = {
      {"no such parameter", OneLayer(kTwoStates, std::string(toRun) + R"({"parameter": "Sped", "mode": "Greater"}]}])"),
       "/layers/0/transitions/0/conditions/0/parameter: no parameter 'Sped'"},
      {"greater on a bool", OneLayer(kTwoStates, std::string(toRun) + R"({"parameter": "Aiming", "mode": "Greater"}]}])"),
       "/layers/0/transitions/0/conditions/0/mode: 'Aiming' is a Bool; Greater and Less need a Float or an Int"},
      {"if on a float", OneLayer(kTwoStates, std::string(toRun) + R"({"parameter": "Speed"}]}])"),
       "/layers/0/transitions/0/conditions/0/mode: 'Speed' is a Float; If needs a Bool or a Trigger"},
      {"int equal to a fraction",
       OneLayer(kTwoStates, std::string(toRun) + R"({"parameter": "Weapon", "mode": "Equals", "threshold": 1.5}]}])"),
       "/layers/0/transitions/0/conditions/0/threshold: 'Weapon' is an Int; the threshold is a whole number"},
      {"speed parameter of another kind", OneLayer(R"([{"name": "Idle", "speedParameter": "Death"}])"),
       "/layers/0/states/0/speedParameter: 'Death' is a Trigger; a speed parameter is a Float"},
      {"two parameters of one name", OneLayer(kTwoStates, "[]", R"(, {"name": "Speed", "type": "Int"})"),
       "/parameters/4: a second parameter named 'Speed'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnimatorController* controller = Controller(c.json);
    ASSERT_NE(controller, nullptr);
    // The capture begins after the controller has loaded, so the single entry expected below comes
    // from playing it. Both figures play the same controller and hence the same graph, which is
    // why two animators give one error.
    LogCapture log;
    Animator* a = Figure(controller);
    Animator* b = Figure(controller);
    world.Tick(1 / 60.f);
    // An ASSERT, because the lines below read entry 0 and must not run on an empty list.
    ASSERT_EQ(log.entries().size(), 1u) << "one error for every animator that plays it";
    EXPECT_EQ(log.entries()[0].level, LogLevel::Error);
    EXPECT_NE(log.entries()[0].message.find(std::string(": ") + c.error), std::string::npos) << log.entries()[0].message;
    EXPECT_NE(log.entries()[0].message.find(controller->assetPath() + ": "), std::string::npos);
    EXPECT_EQ(a->layerCount(), 0) << "plays nothing";
    a->SetFloat("Speed", 1);
    b->SetTrigger("Death");
    EXPECT_EQ(log.entries().size(), 1u) << "but knows its parameters";
  }

  // A clip file is checked as the controller that uses it is first played.
  AnimatorController* controller =
      Controller(OneLayer(R"([{"name": "Idle", "clip": {"asset": "anim/clips/Broken"}}])"));
  LogCapture log;
  Figure(controller);
  world.Tick(1 / 60.f);
  EXPECT_TRUE(log.Contains("anim/clips/Broken: /events/0/time: an event time lies within the clip (0 to 0.5 s), found 0.75"));
}

TEST_F(AnimatorControllerTest, AControllerBuiltInCodePlaysAndPicksUpEditsAfterMarkChanged) {
  AnimatorController controller;
  controller.parameters.push_back({"Go", AnimatorControllerParameterType::Trigger});
  // This reference into the vector is used almost to the end of the test; adding another layer
  // could move the elements and leave it dangling.
  AnimatorControllerLayer& layer = controller.layers.emplace_back();
  layer.states.resize(2);
  layer.states[0].name = "A";
  layer.states[1].name = "B";
  // Only the condition's parameter is given, so its mode stays If and the transition's exit time
  // stays negative: the trigger alone decides.
  layer.transitions.push_back({"A", false, "B", {{"Go"}}});
  Animator* a = Figure(&controller);
  a->SetTrigger("Go");
  world.Tick(1 / 60.f);
  EXPECT_TRUE(a->IsInState(0, "B"));

  // An exit time of 1 without conditions is valid, so the missing target state is the sole
  // mistake. MarkChanged drops the built graph, and the next use builds one from the edited layer.
  layer.transitions.push_back({"B", false, "Nowhere", {}, 1});
  controller.MarkChanged();
  LogCapture log;
  world.Tick(1 / 60.f);
  EXPECT_TRUE(log.Contains("AnimatorController: /layers/0/transitions/1/to: no state 'Nowhere' in this layer"));
  EXPECT_EQ(a->layerCount(), 0);

  layer.transitions.back().to = "A";
  controller.MarkChanged();
  // Asked before another tick, so the query itself already has to work on the rebuilt graph.
  EXPECT_TRUE(a->IsInState(0, "A")) << "starts over from the default state";
  Run(1.1f);
  EXPECT_TRUE(a->IsInState(0, "A")) << "the trigger was reset with the rest";
  a->SetTrigger("Go");
  world.Tick(1 / 60.f);
  EXPECT_TRUE(a->IsInState(0, "B"));
  // B has no clip and so lasts one second; 1.1 s carries it past the exit time of 1.
  Run(1.1f);
  EXPECT_TRUE(a->IsInState(0, "A")) << "back once B has played through";
  // The controller is a local variable, so the figure that plays it is destroyed and the world
  // ticked once more before it goes out of scope.
  Destroy(&a->gameObject());
  world.Tick(1 / 60.f);
}

}  // namespace
}  // namespace ih
