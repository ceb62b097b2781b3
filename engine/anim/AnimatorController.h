#pragma once
// The data behind an Animator: parameters with defaults, and layers, each a small state machine of
// states (a clip, a speed, looping) and transitions (conditions on parameters, an optional exit time).
//
//   {"type": "AnimatorController",
//    "parameters": [{"name": "Speed", "type": "Float"}, {"name": "Death", "type": "Trigger"}],
//    "layers": [{"name": "Base", "defaultState": "Idle",
//      "states": [{"name": "Idle", "clip": {"length": 1, "loop": true}},
//                 {"name": "Run", "clip": {"asset": "anim/clips/Run"}},
//                 {"name": "Death", "clip": {"length": 1.5}}],
//      "transitions": [
//        {"from": "Idle", "to": "Run", "conditions": [{"parameter": "Speed", "mode": "Greater", "threshold": 0.5}]},
//        {"from": "Run", "to": "Idle", "conditions": [{"parameter": "Speed", "mode": "Less", "threshold": 0.5}]},
//        {"anyState": true, "to": "Death", "conditions": [{"parameter": "Death"}]}]}]}
//
// What can be checked inside one layer is checked as the file is read; names that cross layers and
// parameters are checked when the controller is first played, and a problem is logged then.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace ih {

enum class AnimatorControllerParameterType { Float, Int, Bool, Trigger };

struct AnimatorControllerParameter {
  std::string name;
  AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

// If: a bool is true or a trigger is set. IfNot: a bool is false. Greater/Less: a float or int against the
// threshold. Equals/NotEqual: an int against a whole-number threshold.
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
  std::string parameter;
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  std::string from;       // a state of the layer, unless anyState
  bool anyState = false;  // leaves from every state; checked before the state's own transitions
  std::string to;
  std::vector<AnimatorCondition> conditions;  // all must hold; the triggers among them are consumed
  float exitTime = -1;    // normalised time of the state before which it cannot fire; negative: none
  float duration = 0;     // seconds the old state keeps playing before the switch
  float offset = 0;       // normalised time the new state starts at
  bool canTransitionToSelf = false;  // any-state transitions only
};

// A state's clip: written inline, or {"asset": "anim/clips/Run"} for a clip file.
struct AnimatorStateClip {
  AnimationClipData clip;
  bool hasInline = false;
  Ref<AnimationClip> asset;

  const AnimationClipData* get() const {
    if (AnimationClip* a = asset.get()) return a;
    return hasInline ? &clip : nullptr;
  }
  void SetInline(AnimationClipData c) {
    clip = std::move(c);
    hasInline = true;
    asset = nullptr;
  }
};

// true/false override the clip's own looping; absent keeps it (a state without a clip loops).
struct AnimatorStateLoop {
  int8_t value = -1;
};

struct AnimatorState {
  std::string name;
  AnimatorStateClip clip;  // none: a one-second clip without events
  float speed = 1;         // multiplies the animator's speed
  std::string speedParameter;  // a float parameter that multiplies it as well
  AnimatorStateLoop loop;
};

struct AnimatorControllerLayer {
  std::string name;
  float defaultWeight = 1;
  std::string defaultState;  // empty: the first state
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
};

// Fails `ctx` at the first problem inside one layer: unnamed or repeated states, a default state or a
// transition end that names no state, a transition with neither conditions nor an exit time, bad numbers.
void CheckLayer(const AnimatorControllerLayer& layer, ReadContext& ctx);

// Remembers what has been warned about, so each name is reported once.
class AnimatorWarnings {
 public:
  bool First(char kind, std::string_view name);

 private:
  std::vector<std::pair<char, std::string>> seen_;
};

// The controller as an Animator plays it: names resolved to indices, clips copied in, events in time order.
struct AnimatorGraph {
  struct Condition {
    int parameter;
    AnimatorConditionMode mode;
    float threshold;
  };
  struct Transition {
    int to;
    float exitTime, duration, offset;
    bool canTransitionToSelf;
    std::vector<Condition> conditions;
    std::vector<int> triggers;  // parameters consumed when it fires
  };
  struct Event {
    float at;  // normalised
    AnimationEvent event;
  };
  struct State {
    std::string name;
    float length = 1;
    bool loop = true;
    float speed = 1;
    int speedParameter = -1;
    std::vector<Event> events;
    int firstTrack = 0, trackCount = 0;  // into AnimatorGraph::tracks
    std::vector<int> transitions;        // own, in file order
  };
  struct Layer {
    std::string name;
    float defaultWeight = 1;
    int defaultState = 0;
    std::vector<State> states;
    std::vector<Transition> transitions;
    std::vector<int> anyState;
  };

  std::vector<AnimatorControllerParameter> parameters;
  std::vector<Layer> layers;
  std::vector<AnimationPoseTrack> tracks;
  std::string problem;  // empty when the controller is sound
  mutable AnimatorWarnings warnings;  // shared by every animator playing it

  int FindParameter(std::string_view name) const;
};

class AnimatorController : public AssetRecord {
 public:
  std::vector<AnimatorControllerParameter> parameters;
  std::vector<AnimatorControllerLayer> layers;

  // Built on first use. A controller with a problem logs it once and plays no layers, but keeps its
  // parameters so that game code setting them stays quiet.
  const std::shared_ptr<const AnimatorGraph>& graph() const;
  // After editing a controller that animators already play; they start over from the new data.
  void MarkChanged() { graph_.reset(); }

 private:
  mutable std::shared_ptr<const AnimatorGraph> graph_;
};

template <>
struct ValueTraits<AnimatorStateClip> {
  static ValueKind Kind() { return ValueKind::Record; }
  static std::string Name() { return "clip"; }
  static void Read(const Json& j, void* dst, ReadContext& ctx);
  static void Write(const void* src, Json& out);
  static void Copy(const void* src, void* dst, const CloneMap* map);
};

template <>
struct ValueTraits<AnimatorStateLoop> {
  static ValueKind Kind() { return ValueKind::Bool; }
  static std::string Name() { return "bool"; }
  static void Read(const Json& j, void* dst, ReadContext& ctx);
  static void Write(const void* src, Json& out);
};

template <>
struct ValueTraits<AnimatorControllerLayer> {
  static ValueKind Kind() { return ValueKind::Record; }
  static std::string Name() { return "AnimatorControllerLayer"; }
  static void Read(const Json& j, void* dst, ReadContext& ctx);
  static void Write(const void* src, Json& out);
  static void Copy(const void* src, void* dst, const CloneMap* map);
};

}  // namespace ih
