/*
 * Advances one state machine per layer each frame, fires the clip events that the frame's time
 * span covers and writes pose tracks to transforms. State is reached through Bind, which compares
 * the controller and its graph with those last seen and rebuilds the per-animator data when either
 * differs. Within a frame a layer runs in a fixed order: transitions, time, events, a switch that
 * has waited out its duration, then the pose. Event receivers may run game code that destroys,
 * rebinds or redirects the animator, so the frame holds its own references and compares a
 * generation counter after each event.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace ih {

IH_ENUM(AnimatorUpdateMode, {{"Normal", 0}, {"UnscaledTime", 1}});

IH_COMPONENT(Animator, Behaviour) {
  t.Field("controller", &Animator::controller);
  t.Field("speed", &Animator::speed);
  t.Field("applyRootMotion", &Animator::applyRootMotion);
  t.Field("updateMode", &Animator::updateMode);
}

namespace {

using Kind = AnimatorControllerParameterType;
// One bit per kind, so that Param can accept several at once: Bool is 4 and Trigger is 8, and
// GetBool passes 12.
constexpr unsigned Bit(Kind k) { return 1u << static_cast<unsigned>(k); }

// A frame long enough to loop a clip more often than this is a data error; the rest is dropped rather
// than firing events without end.
constexpr float kMaxPassesPerFrame = 1000.f;

// Getters return these two by reference, so they need static lifetime; a temporary would dangle.
const std::string kNoName;
const std::vector<AnimatorControllerParameter> kNoParameters;

const char* KindName(Kind k) {
  switch (k) {
    case Kind::Float: return "Float";
    case Kind::Int: return "Int";
    case Kind::Bool: return "Bool";
    case Kind::Trigger: return "Trigger";
  }
  return "?";
}

}  // namespace

// ---- binding --------------------------------------------------------------------------------------

bool Animator::Bind() const {
  const AnimatorController* c = controller.get();
  // Comparing the graph as well as the pointer catches MarkChanged, where the same controller
  // hands out a new graph. Holding graph_ keeps the old one alive, so a new graph cannot reuse its
  // address and look unchanged.
  if (c == boundController_ && (!c || c->graph() == graph_)) return graph_ != nullptr;
  boundController_ = c;
  graph_ = c ? c->graph() : nullptr;
  // Must follow both assignments, because Reset builds everything from graph_.
  Reset();
  return graph_ != nullptr;
}

void Animator::Reset() const {
  // Tells a frame in progress to stop: Advance holds a reference into layers_, which dangles once
  // the vector is cleared below.
  ++generation_;
  values_.clear();
  layers_.clear();
  bones_.clear();
  trackBones_.clear();
  if (!graph_) return;
  for (const AnimatorControllerParameter& p : graph_->parameters) {
    Value v;
    v.f = p.defaultFloat;
    v.i = p.defaultInt;
    // A trigger starts unset, whatever its defaultBool says.
    v.b = p.type == Kind::Bool && p.defaultBool;
    values_.push_back(v);
  }
  for (const AnimatorGraph::Layer& l : graph_->layers) {
    LayerRun& run = layers_.emplace_back();
    run.weight = l.defaultWeight;
    // A layer without states keeps state -1, which Advance, Pose and the state getters test for.
    if (!l.states.empty()) Enter(run, l.defaultState, 0);
  }
  Transform& self = gameObject().transform();
  for (const AnimationPoseTrack& tr : graph_->tracks) {
    Transform* target = tr.path.empty() ? &self : self.Find(tr.path);
    if (!target) {
      if (FirstWarning('t', tr.path))
        Log::Warning(Str("Animator on '", gameObject().name(), "': no child '", tr.path, "' for a pose track"));
      // The placeholder keeps trackBones_ parallel to the graph's tracks; Pose indexes it by track
      // number.
      trackBones_.push_back(-1);
      continue;
    }
    // Tracks of different states or layers may move the same transform. They must share one Bone,
    // or each would have its own stamps and a later layer would blend from the rest pose instead
    // of over the earlier layer.
    auto same = std::find_if(bones_.begin(), bones_.end(), [&](const Bone& b) { return b.transform.get() == target; });
    if (same == bones_.end()) {
      // The rest pose is whatever the transform holds at this moment, so rebinding in the middle
      // of an animation takes the animated pose as rest.
      bones_.push_back({target, target->localPosition(), target->localRotation()});
      same = bones_.end() - 1;
    }
    trackBones_.push_back(static_cast<int>(same - bones_.begin()));
  }
}

// Forgetting both pointers makes Bind see a change and call Reset. With no controller Bind finds
// null equal to null and returns early, so the old values are cleared by the explicit Reset.
void Animator::Rebind() {
  boundController_ = nullptr;
  graph_.reset();
  if (!Bind()) Reset();
}

// The list in the graph is shared, so a hundred animators on one controller report a bad name once
// between them. The kind letter keeps a parameter and a state of the same name apart.
bool Animator::FirstWarning(char kind, std::string_view name) const {
  return graph_ ? graph_->warnings.First(kind, name) : warnings_.First(kind, name);
}

// Returns an index valid for both graph_->parameters and values_, which Reset fills in the same
// order, or -1 after a possible warning. Binding comes first, so the index belongs to the current
// graph.
int Animator::Param(std::string_view name, unsigned kinds, const char* use) const {
  int i = Bind() ? graph_->FindParameter(name) : -1;
  if (i < 0) {
    if (FirstWarning('p', name))
      Log::Warning(Str("Animator on '", gameObject().name(), "': no parameter '", name, "'",
                       graph_ ? "" : " (it has no controller)"));
    return -1;
  }
  Kind k = graph_->parameters[static_cast<size_t>(i)].type;
  if (!(kinds & Bit(k))) {
    if (FirstWarning('p', name))
      Log::Warning(Str("Animator on '", gameObject().name(), "': parameter '", name, "' is a ", KindName(k), ", ",
                       use, " does not apply to it"));
    return -1;
  }
  return i;
}

bool Animator::ValidLayer(int layer) const {
  if (Bind() && layer >= 0 && static_cast<size_t>(layer) < layers_.size()) return true;
  // A 32-bit int needs at most 11 characters with its sign. The number serves as the warning's
  // name, so each bad index is reported once.
  char buf[16];
  auto end = std::to_chars(buf, buf + sizeof buf, layer).ptr;
  if (FirstWarning('l', std::string_view(buf, static_cast<size_t>(end - buf))))
    Log::Warning(Str("Animator on '", gameObject().name(), "': no layer ", layer, " (it has ", layers_.size(), ")"));
  return false;
}

// ---- parameters -----------------------------------------------------------------------------------

void Animator::SetFloat(std::string_view name, float value) {
  if (int i = Param(name, Bit(Kind::Float), "SetFloat"); i >= 0) values_[i].f = value;
}
float Animator::GetFloat(std::string_view name) const {
  int i = Param(name, Bit(Kind::Float), "GetFloat");
  return i >= 0 ? values_[i].f : 0.f;
}
void Animator::SetInteger(std::string_view name, int value) {
  if (int i = Param(name, Bit(Kind::Int), "SetInteger"); i >= 0) values_[i].i = value;
}
int Animator::GetInteger(std::string_view name) const {
  int i = Param(name, Bit(Kind::Int), "GetInteger");
  return i >= 0 ? values_[i].i : 0;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (int i = Param(name, Bit(Kind::Bool), "SetBool"); i >= 0) values_[i].b = value;
}
bool Animator::GetBool(std::string_view name) const {
  int i = Param(name, Bit(Kind::Bool) | Bit(Kind::Trigger), "GetBool");
  return i >= 0 && values_[i].b;
}
void Animator::SetTrigger(std::string_view name) {
  if (int i = Param(name, Bit(Kind::Trigger), "SetTrigger"); i >= 0) values_[i].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
  if (int i = Param(name, Bit(Kind::Trigger), "ResetTrigger"); i >= 0) values_[i].b = false;
}
// Asks the graph directly instead of using Param, so a missing name causes no warning.
bool Animator::HasParameter(std::string_view name) const { return Bind() && graph_->FindParameter(name) >= 0; }

const std::vector<AnimatorControllerParameter>& Animator::parameters() const {
  // The reference points into the graph, so it should not be kept across a change of controller.
  return Bind() ? graph_->parameters : kNoParameters;
}

// ---- layers and states ----------------------------------------------------------------------------

int Animator::layerCount() const { return Bind() ? static_cast<int>(layers_.size()) : 0; }

const std::string& Animator::GetLayerName(int layer) const {
  return ValidLayer(layer) ? graph_->layers[layer].name : kNoName;
}

int Animator::GetLayerIndex(std::string_view name) const {
  if (!Bind()) return -1;
  for (size_t i = 0; i < graph_->layers.size(); ++i)
    if (graph_->layers[i].name == name) return static_cast<int>(i);
  return -1;
}

void Animator::SetLayerWeight(int layer, float weight) {
  if (!ValidLayer(layer)) return;
  layers_[layer].weight = weight >= 1.f ? 1.f : (weight > 0.f ? weight : 0.f);  // NaN reads as 0
}

float Animator::GetLayerWeight(int layer) const { return ValidLayer(layer) ? layers_[layer].weight : 0.f; }

const std::string& Animator::GetCurrentStateName(int layer) const {
  if (!ValidLayer(layer) || layers_[layer].state < 0) return kNoName;
  return graph_->layers[layer].states[layers_[layer].state].name;
}

bool Animator::IsInState(int layer, std::string_view stateName) const {
  if (!ValidLayer(layer) || layers_[layer].state < 0) return false;
  return graph_->layers[layer].states[layers_[layer].state].name == stateName;
}

float Animator::GetCurrentNormalizedTime(int layer) const {
  if (!ValidLayer(layer)) return 0.f;
  return static_cast<float>(layers_[layer].loops) + layers_[layer].time;
}

bool Animator::IsInTransition(int layer) const { return ValidLayer(layer) && layers_[layer].pending >= 0; }

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  if (!ValidLayer(layer)) return;
  const auto& states = graph_->layers[layer].states;
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == stateName) {
      Enter(layers_[layer], static_cast<int>(i), normalizedTime);
      // If an event called Play, this ends the current frame for the animator; otherwise the
      // remaining events of the old state would still fire after the jump.
      ++generation_;
      return;
    }
  if (FirstWarning('s', stateName))
    Log::Warning(Str("Animator on '", gameObject().name(), "': no state '", stateName, "' in layer ", layer));
}

// The weight is left alone, as it belongs to the layer and not to the state. A start time outside
// 0 to 1, exactly 1 or NaN becomes 0, and any waiting transition is dropped.
void Animator::Enter(LayerRun& run, int state, float normalizedTime) {
  run.state = state;
  run.loops = 0;
  run.time = normalizedTime >= 0.f && normalizedTime < 1.f ? normalizedTime : 0.f;
  run.pending = -1;
}

// ---- the frame ------------------------------------------------------------------------------------

void Animator::Update() {
  Advance(updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void Animator::Advance(float seconds) {
  if (!(seconds > 0.f) || !Bind()) return;  // paused
  // Negative and NaN speeds become 0. Time then stands still, but transitions are still evaluated,
  // unlike in a paused game, which returns above.
  const float rate = speed > 0.f ? speed : 0.f;
  Ref<Animator> self(this);  // an event may destroy this animator
  std::shared_ptr<const AnimatorGraph> graph = graph_;  // or rebind it
  // Read after Bind, which may itself raise the counter through Reset.
  const unsigned generation = generation_;
  ++frameStamp_;
  for (size_t li = 0; li < graph->layers.size(); ++li) {
    const AnimatorGraph::Layer& layer = graph->layers[li];
    LayerRun& run = layers_[li];
    if (run.state < 0) continue;
    // Comes before the state is looked up, so a transition without a duration plays its new state
    // for the whole of this frame.
    EvaluateTransitions(layer, run);
    const AnimatorGraph::State& s = layer.states[run.state];

    float stateRate = rate * s.speed;
    if (s.speedParameter >= 0) stateRate *= values_[s.speedParameter].f;
    float passes = seconds * stateRate / s.length;
    // Also catches a negative speed parameter and NaN. The cap below bounds infinity too, which
    // keeps the conversion to int in range.
    if (!(passes > 0.f)) passes = 0.f;
    passes = std::min(passes, kMaxPassesPerFrame);
    bool switchNow = false;
    if (run.pending >= 0) {
      // Scaled by the animator's speed but not by the state's: at speed 2 a 0.25 s wait takes
      // 0.125 s. The switch itself waits until the old state's events for this frame have fired.
      run.pendingLeft -= seconds * rate;
      switchNow = run.pendingLeft <= 0.f;
    }

    // The new time is kept before any event runs, so an event that throws does not replay the frame.
    const float from = run.time;
    const int loopsBefore = run.loops;
    const float total = from + passes;
    // From 0.95 with 0.3 passes the total is 1.25: one wrap, and the new time is 0.25.
    const float whole = std::floor(total);
    const int wraps = static_cast<int>(whole);
    run.loops += wraps;
    run.time = total - whole;

    if (run.weight > 0.f && !s.events.empty() && passes > 0.f) {
      bool going = true;
      if (!s.loop) {
        // Later passes are still counted but fire nothing, and the first stops at 1: from 0.9 with
        // 0.3 passes, the span is 0.9 to 1.
        if (loopsBefore == 0) going = FireEvents(s, from, std::min(total, 1.f), self, generation);
      } else {
        // One span per pass touched. From 0.9 to a total of 3.2 there are three wraps and four
        // spans: 0.9 to 1, 0 to 1 twice, and 0 to 0.2.
        for (int p = 0; p <= wraps && going; ++p)
          going = FireEvents(s, p == 0 ? from : 0.f, p == wraps ? total - whole : 1.f, self, generation);
      }
      if (!going) return;  // destroyed, rebound or sent elsewhere by the event; the next frame goes on
    }
    // The new state starts exactly at its offset, with no time carried over, and is posed in this
    // same frame.
    if (switchNow && run.pending >= 0) Enter(run, run.pending, run.pendingOffset);
    Pose(*graph, run, layer);
  }
}

bool Animator::Ready(const AnimatorGraph::Transition& t, const LayerRun& run) const {
  // Compares the time reached by the previous frame, so a state with exit time 1 leaves on the
  // frame after its pass completes.
  if (t.exitTime >= 0.f && static_cast<float>(run.loops) + run.time < t.exitTime) return false;
  for (const AnimatorGraph::Condition& c : t.conditions) {
    const Value& v = values_[c.parameter];
    const bool isInt = graph_->parameters[c.parameter].type == Kind::Int;
    // A double holds every 32-bit int exactly, while a float would make 16777217 equal to
    // 16777216.
    const double x = isInt ? static_cast<double>(v.i) : static_cast<double>(v.f);
    bool holds = false;
    switch (c.mode) {
      case AnimatorConditionMode::If: holds = v.b; break;
      case AnimatorConditionMode::IfNot: holds = !v.b; break;
      case AnimatorConditionMode::Greater: holds = x > c.threshold; break;
      case AnimatorConditionMode::Less: holds = x < c.threshold; break;
      case AnimatorConditionMode::Equals: holds = x == c.threshold; break;
      case AnimatorConditionMode::NotEqual: holds = x != c.threshold; break;
    }
    if (!holds) return false;
  }
  return true;
}

void Animator::EvaluateTransitions(const AnimatorGraph::Layer& layer, LayerRun& run) {
  const AnimatorGraph::Transition* chosen = nullptr;
  // Any-state transitions come first and may cut a waiting transition short: a death must not wait.
  const int heading = run.pending >= 0 ? run.pending : run.state;
  for (int ti : layer.anyState) {
    const AnimatorGraph::Transition& t = layer.transitions[ti];
    if (t.to == heading && !t.canTransitionToSelf) continue;
    if (Ready(t, run)) {
      chosen = &t;
      break;
    }
  }
  if (!chosen && run.pending < 0) {
    for (int ti : layer.states[run.state].transitions)
      if (Ready(layer.transitions[ti], run)) {
        chosen = &layer.transitions[ti];
        break;
      }
  }
  if (!chosen) return;
  // Consumed when the transition fires, not when a delayed switch happens, so a trigger set during
  // the wait is kept for later.
  for (int p : chosen->triggers) values_[p].b = false;
  if (chosen->duration > 0.f) {
    run.pending = chosen->to;
    run.pendingLeft = chosen->duration;
    run.pendingOffset = chosen->offset;
  } else {
    Enter(run, chosen->to, chosen->offset);
  }
}

bool Animator::FireEvents(const AnimatorGraph::State& s, float from, float to, const Ref<Animator>& self,
                          unsigned generation) {
  for (const AnimatorGraph::Event& e : s.events) {
    // Half-open passes, except that an event at the very end fires as the pass completes.
    bool inside = (e.at >= from && e.at < to) || (e.at >= 1.f && to >= 1.f && from < 1.f);
    if (!inside) continue;
    Dispatch(e, s, self);
    // The reference is tested first, because generation_ cannot be read once the animator is gone.
    if (!self || generation_ != generation) return false;
  }
  return true;
}

void Animator::Dispatch(const AnimatorGraph::Event& e, const AnimatorGraph::State& s, const Ref<Animator>& self) {
  GameObject& go = gameObject();
  bool received = false;
  // By index: a receiver may add components.
  for (size_t i = 0; i < go.components().size(); ++i) {
    Behaviour* b = go.components()[i]->AsBehaviour();
    if (!b) continue;
    const TypeInfo* type = TypeOfObject(b);
    const MethodInfo* m = type ? type->FindMethod(e.event.functionName) : nullptr;
    if (!m) continue;
    // Set before the call, so a receiver that throws still counts and no missing-method warning
    // follows.
    received = true;
    Guarded("An animation event", b, [&] {
      switch (m->arg) {
        case MethodInfo::Arg::None: m->callNone(b); break;
        case MethodInfo::Arg::Float: m->callFloat(b, e.event.floatParameter); break;
        case MethodInfo::Arg::Int: m->callInt(b, e.event.intParameter); break;
        case MethodInfo::Arg::String: m->callString(b, e.event.stringParameter); break;
      }
    });
    // The object may have gone together with the animator, so its component list must not be
    // touched again.
    if (!self) return;
  }
  if (!received && FirstWarning('e', e.event.functionName))
    Log::Warning(Str("Animator on '", go.name(), "': no behaviour has a method '", e.event.functionName,
                     "' for the event of state '", s.name, "'"));
}

void Animator::Pose(const AnimatorGraph& graph, const LayerRun& run, const AnimatorGraph::Layer& layer) {
  if (run.weight <= 0.f || run.state < 0) return;
  const AnimatorGraph::State& s = layer.states[run.state];
  if (s.trackCount == 0) return;
  // After its one pass the fraction keeps wrapping, so a clip that does not loop is held at its
  // end instead of visibly starting again.
  const float t = (!s.loop && run.loops > 0) ? s.length : run.time * s.length;
  const float w = run.weight;
  for (int k = s.firstTrack; k < s.firstTrack + s.trackCount; ++k) {
    if (trackBones_[k] < 0) continue;
    Bone& bone = bones_[trackBones_[k]];
    Transform* target = bone.transform.get();
    // The child existed at binding but may have been destroyed since.
    if (!target) continue;
    const AnimationPoseTrack& track = graph.tracks[k];
    const Vector3 v = track.Sample(t);
    if (track.property == AnimationPoseProperty::LocalPosition) {
      // Starting from rest stops a partial weight from creeping towards the target frame by frame.
      // If an earlier layer wrote 4 this frame, a sample of 8 at weight 0.5 gives 6.
      Vector3 under = bone.positionStamp == frameStamp_ ? target->localPosition() : bone.restPosition;
      target->set_localPosition(w >= 1.f ? v : Vector3::Lerp(under, v, w));
      bone.positionStamp = frameStamp_;
    } else {
      const Quaternion q = Quaternion::Euler(v);
      Quaternion under = bone.rotationStamp == frameStamp_ ? target->localRotation() : bone.restRotation;
      target->set_localRotation(w >= 1.f ? q : Quaternion::Slerp(under, q, w));
      // Kept apart from the position stamp, since a layer may move one property and not the other.
      bone.rotationStamp = frameStamp_;
    }
  }
}

}  // namespace ih
