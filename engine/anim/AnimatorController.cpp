/*
 * Loads, checks and compiles animator controllers. Reading a layer runs CheckLayer for what can be
 * judged within that layer; CheckController adds whatever needs the controller's parameters or the
 * clip assets. On the first call graph() runs Compile, which checks everything and then turns
 * names into indices and event times into fractions for the Animator. ReadContext::Fail throws an
 * AssetError, so each check, and the compile step after them, may rely on the ones before it.
 */
#include "engine/reflect/Json.h"
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace ih {

IH_ENUM(AnimatorControllerParameterType, {{"Float", 0}, {"Int", 1}, {"Bool", 2}, {"Trigger", 3}});
IH_ENUM(AnimatorConditionMode,
        {{"If", 0}, {"IfNot", 1}, {"Greater", 2}, {"Less", 3}, {"Equals", 4}, {"NotEqual", 5}});

IH_RECORD(AnimatorControllerParameter) {
  t.Field("name", &AnimatorControllerParameter::name);
  t.Field("type", &AnimatorControllerParameter::type);
  t.Field("defaultFloat", &AnimatorControllerParameter::defaultFloat);
  t.Field("defaultInt", &AnimatorControllerParameter::defaultInt);
  t.Field("defaultBool", &AnimatorControllerParameter::defaultBool);
}

IH_RECORD(AnimatorCondition) {
  t.Field("parameter", &AnimatorCondition::parameter);
  t.Field("mode", &AnimatorCondition::mode);
  t.Field("threshold", &AnimatorCondition::threshold);
}

IH_RECORD(AnimatorTransition) {
  t.Field("from", &AnimatorTransition::from);
  t.Field("anyState", &AnimatorTransition::anyState);
  t.Field("to", &AnimatorTransition::to);
  t.Field("conditions", &AnimatorTransition::conditions);
  t.Field("exitTime", &AnimatorTransition::exitTime);
  t.Field("duration", &AnimatorTransition::duration);
  t.Field("offset", &AnimatorTransition::offset);
  t.Field("canTransitionToSelf", &AnimatorTransition::canTransitionToSelf);
}

IH_RECORD(AnimatorState) {
  t.Field("name", &AnimatorState::name);
  t.Field("clip", &AnimatorState::clip);
  t.Field("speed", &AnimatorState::speed);
  t.Field("speedParameter", &AnimatorState::speedParameter);
  t.Field("loop", &AnimatorState::loop);
}

IH_RECORD(AnimatorControllerLayer) {
  t.Field("name", &AnimatorControllerLayer::name);
  t.Field("defaultWeight", &AnimatorControllerLayer::defaultWeight);
  t.Field("defaultState", &AnimatorControllerLayer::defaultState);
  t.Field("states", &AnimatorControllerLayer::states);
  t.Field("transitions", &AnimatorControllerLayer::transitions);
}

IH_ASSET(AnimatorController, AssetRecord) {
  t.Field("parameters", &AnimatorController::parameters);
  t.Field("layers", &AnimatorController::layers);
}

namespace {

const char* KindName(AnimatorControllerParameterType k) {
  switch (k) {
    case AnimatorControllerParameterType::Float: return "Float";
    case AnimatorControllerParameterType::Int: return "Int";
    case AnimatorControllerParameterType::Bool: return "Bool";
    case AnimatorControllerParameterType::Trigger: return "Trigger";
  }
  return "?";
}

// Relies on Trigger being the last enumerator and on there being no gaps; a kind added after it
// has to be named here.
bool ValidKind(AnimatorControllerParameterType k) {
  int v = static_cast<int>(k);
  return v >= 0 && v <= static_cast<int>(AnimatorControllerParameterType::Trigger);
}

// NotEqual plays the same part here: it has to stay the last mode.
bool ValidMode(AnimatorConditionMode m) {
  int v = static_cast<int>(m);
  return v >= 0 && v <= static_cast<int>(AnimatorConditionMode::NotEqual);
}

// IfNot refuses a Trigger, and the equality modes refuse a Float. Animator::Ready does not test
// for a fit again, so unsuitable pairs have to be caught through this.
bool ModeFits(AnimatorConditionMode m, AnimatorControllerParameterType k) {
  using K = AnimatorControllerParameterType;
  switch (m) {
    case AnimatorConditionMode::If: return k == K::Bool || k == K::Trigger;
    case AnimatorConditionMode::IfNot: return k == K::Bool;
    case AnimatorConditionMode::Greater:
    case AnimatorConditionMode::Less: return k == K::Float || k == K::Int;
    case AnimatorConditionMode::Equals:
    case AnimatorConditionMode::NotEqual: return k == K::Int;
  }
  return false;
}

// The wording mirrors ModeFits case by case; the two have to change together.
const char* ModeAdvice(AnimatorConditionMode m) {
  switch (m) {
    case AnimatorConditionMode::If: return "If needs a Bool or a Trigger";
    case AnimatorConditionMode::IfNot: return "IfNot needs a Bool";
    case AnimatorConditionMode::Greater:
    case AnimatorConditionMode::Less: return "Greater and Less need a Float or an Int";
    case AnimatorConditionMode::Equals:
    case AnimatorConditionMode::NotEqual: return "Equals and NotEqual need an Int";
  }
  return "";
}

// Returns the first match or -1. CheckLayer refuses duplicate names, so in a checked layer the
// match is the only one.
int FindState(const AnimatorControllerLayer& layer, const std::string& name) {
  for (size_t i = 0; i < layer.states.size(); ++i)
    if (layer.states[i].name == name) return static_cast<int>(i);
  return -1;
}

// The label for error messages: the asset path, else the name, else a fixed word for a nameless
// controller built in code.
std::string FileOf(const AnimatorController& c) {
  if (!c.assetPath().empty()) return c.assetPath();
  return c.name().empty() ? std::string("AnimatorController") : c.name();
}

void CheckController(const AnimatorController& c, ReadContext& ctx) {
  {
    // Parameters come first because the layer checks below look up their kinds.
    ScopedPath p(ctx, "parameters");
    for (size_t i = 0; i < c.parameters.size(); ++i) {
      ScopedPath q(ctx, i);
      const AnimatorControllerParameter& par = c.parameters[i];
      if (par.name.empty()) {
        ScopedPath r(ctx, "name");
        ctx.Fail("a parameter needs a name");
      }
      // Compares with earlier entries only, so the error path points at the second of two equal
      // names.
      for (size_t k = 0; k < i; ++k)
        if (c.parameters[k].name == par.name) ctx.Fail("a second parameter named '" + par.name + "'");
      if (!ValidKind(par.type)) {
        ScopedPath r(ctx, "type");
        ctx.Fail("expected Float, Int, Bool or Trigger");
      }
    }
  }
  auto findParameter = [&](const std::string& n) {
    for (size_t i = 0; i < c.parameters.size(); ++i)
      if (c.parameters[i].name == n) return static_cast<int>(i);
    return -1;
  };
  ScopedPath p(ctx, "layers");
  for (size_t li = 0; li < c.layers.size(); ++li) {
    ScopedPath q(ctx, li);
    const AnimatorControllerLayer& layer = c.layers[li];
    // Layers read from JSON have passed this already, but layers filled in by code have not. It
    // also guarantees a valid mode before ModeFits is asked.
    CheckLayer(layer, ctx);
    {
      ScopedPath r(ctx, "states");
      for (size_t si = 0; si < layer.states.size(); ++si) {
        ScopedPath s(ctx, si);
        const AnimatorState& st = layer.states[si];
        if (!st.speedParameter.empty()) {
          ScopedPath u(ctx, "speedParameter");
          int pi = findParameter(st.speedParameter);
          if (pi < 0) ctx.Fail("no parameter '" + st.speedParameter + "'");
          // Fail has thrown for a missing name, so the index is not negative here.
          if (c.parameters[pi].type != AnimatorControllerParameterType::Float)
            ctx.Fail("'" + st.speedParameter + "' is a " + KindName(c.parameters[pi].type) + "; a speed parameter is a Float");
        }
        if (AnimationClip* clip = st.clip.asset.get()) {
          // A clip asset gets a context of its own, so the error names the clip's file rather than
          // this controller's. Inline clips are covered by CheckLayer.
          ReadContext clipCtx(clip->assetPath().empty() ? clip->name() : clip->assetPath());
          CheckClip(*clip, clipCtx);
        }
      }
    }
    ScopedPath r(ctx, "transitions");
    for (size_t ti = 0; ti < layer.transitions.size(); ++ti) {
      ScopedPath s(ctx, ti);
      ScopedPath u(ctx, "conditions");
      const AnimatorTransition& tr = layer.transitions[ti];
      for (size_t ci = 0; ci < tr.conditions.size(); ++ci) {
        ScopedPath v(ctx, ci);
        const AnimatorCondition& cond = tr.conditions[ci];
        int pi = findParameter(cond.parameter);
        if (pi < 0) {
          ScopedPath w(ctx, "parameter");
          ctx.Fail("no parameter '" + cond.parameter + "'");
        }
        AnimatorControllerParameterType kind = c.parameters[pi].type;
        if (!ModeFits(cond.mode, kind)) {
          ScopedPath w(ctx, "mode");
          ctx.Fail(Str("'", cond.parameter, "' is a ", KindName(kind), "; ", ModeAdvice(cond.mode)));
        }
        bool exact = cond.mode == AnimatorConditionMode::Equals || cond.mode == AnimatorConditionMode::NotEqual;
        // An Int can never equal 2.5, so such a condition would be constantly false, or constantly
        // true for NotEqual.
        if (exact && cond.threshold != std::floor(cond.threshold)) {
          ScopedPath w(ctx, "threshold");
          ctx.Fail(Str("'", cond.parameter, "' is an Int; the threshold is a whole number, found ", cond.threshold));
        }
      }
    }
  }
}

std::shared_ptr<const AnimatorGraph> Compile(const AnimatorController& c) {
  auto g = std::make_shared<AnimatorGraph>();
  // Copied before the checks, so a broken controller still knows its parameters: game code can set
  // them without warnings about unknown names.
  g->parameters = c.parameters;
  try {
    ReadContext ctx(FileOf(c));
    CheckController(c, ctx);
  } catch (const AssetError& e) {
    // The returned graph has its problem text and parameters but no layers. Animators bind to it
    // as usual and simply play nothing.
    g->problem = e.what();
    Log::Error(Str(e.what(), " (the controller plays nothing)"));
    return g;
  }
  for (const AnimatorControllerLayer& src : c.layers) {
    AnimatorGraph::Layer& layer = g->layers.emplace_back();
    layer.name = src.name;
    layer.defaultWeight = src.defaultWeight;
    // An empty name means the first state. The index is 0 even for a layer without states, so
    // users have to test for that, as Animator::Reset does.
    layer.defaultState = src.defaultState.empty() ? 0 : FindState(src, src.defaultState);
    for (const AnimatorState& st : src.states) {
      AnimatorGraph::State& s = layer.states.emplace_back();
      const AnimationClipData* clip = st.clip.get();
      s.name = st.name;
      // A state without a clip still runs, as a pass of one second that loops unless the state
      // says otherwise.
      s.length = clip ? clip->length : 1.f;
      // The state's own setting wins; -1 means it has none and the clip decides.
      s.loop = st.loop.value >= 0 ? st.loop.value == 1 : (clip ? clip->loop : true);
      s.speed = st.speed;
      s.speedParameter = st.speedParameter.empty() ? -1 : g->FindParameter(st.speedParameter);
      // The tracks of all states in all layers lie in one list. If the first state has 2 tracks
      // and the second has 3, the second gets firstTrack 2 and trackCount 3.
      s.firstTrack = static_cast<int>(g->tracks.size());
      if (clip) {
        // An event at 0.4 s in a 0.8 s clip is stored at 0.5. The division needs the positive
        // length that CheckClip insists on.
        for (const AnimationEvent& e : clip->events) s.events.push_back({e.time / s.length, e});
        // Stable, so events at the same time fire in the order they were written.
        std::stable_sort(s.events.begin(), s.events.end(), [](auto& a, auto& b) { return a.at < b.at; });
        g->tracks.insert(g->tracks.end(), clip->tracks.begin(), clip->tracks.end());
      }
      s.trackCount = static_cast<int>(g->tracks.size()) - s.firstTrack;
    }
    for (const AnimatorTransition& tr : src.transitions) {
      AnimatorGraph::Transition& t = layer.transitions.emplace_back();
      t.to = FindState(src, tr.to);
      t.exitTime = tr.exitTime;
      t.duration = tr.duration;
      t.offset = tr.offset;
      t.canTransitionToSelf = tr.canTransitionToSelf;
      for (const AnimatorCondition& cond : tr.conditions) {
        // Found for certain after CheckController, and valid for c.parameters as well, since the
        // graph holds a copy in the same order.
        int pi = g->FindParameter(cond.parameter);
        t.conditions.push_back({pi, cond.mode, cond.threshold});
        // Each trigger is listed once even if several conditions test it; the list is what
        // Animator clears when the transition fires.
        if (c.parameters[pi].type == AnimatorControllerParameterType::Trigger &&
            std::find(t.triggers.begin(), t.triggers.end(), pi) == t.triggers.end())
          t.triggers.push_back(pi);
      }
      // Stored as an index because the vector may move its elements as it grows.
      int index = static_cast<int>(layer.transitions.size()) - 1;
      // Both lists keep the written order, and Animator takes the first transition that is ready,
      // so the order in the file is the priority.
      if (tr.anyState)
        layer.anyState.push_back(index);
      else
        layer.states[FindState(src, tr.from)].transitions.push_back(index);
    }
  }
  return g;
}

}  // namespace

void CheckLayer(const AnimatorControllerLayer& layer, ReadContext& ctx) {
  // Negated so that NaN is refused as well.
  if (!(layer.defaultWeight >= 0 && layer.defaultWeight <= 1)) {
    ScopedPath p(ctx, "defaultWeight");
    ctx.Fail(Str("a layer weight lies between 0 and 1, found ", layer.defaultWeight));
  }
  {
    ScopedPath p(ctx, "states");
    for (size_t i = 0; i < layer.states.size(); ++i) {
      ScopedPath q(ctx, i);
      const AnimatorState& s = layer.states[i];
      if (s.name.empty()) {
        ScopedPath r(ctx, "name");
        ctx.Fail("a state needs a name");
      }
      for (size_t k = 0; k < i; ++k)
        if (layer.states[k].name == s.name) ctx.Fail("a second state named '" + s.name + "'");
      if (!(s.speed >= 0) || !std::isfinite(s.speed)) {
        ScopedPath r(ctx, "speed");
        ctx.Fail(Str("a state's speed is a number of at least 0, found ", s.speed));
      }
      // Only clips written inline are checked here. For a clip asset CheckController does it, once
      // the controller is compiled.
      if (s.clip.hasInline && !s.clip.asset) {
        ScopedPath r(ctx, "clip");
        CheckClip(s.clip.clip, ctx);
      }
    }
  }
  // An empty default is allowed and stands for the first state.
  if (!layer.defaultState.empty() && FindState(layer, layer.defaultState) < 0) {
    ScopedPath p(ctx, "defaultState");
    ctx.Fail("no state '" + layer.defaultState + "' in this layer");
  }
  ScopedPath p(ctx, "transitions");
  for (size_t i = 0; i < layer.transitions.size(); ++i) {
    ScopedPath q(ctx, i);
    const AnimatorTransition& t = layer.transitions[i];
    if (t.anyState && !t.from.empty()) {
      ScopedPath r(ctx, "from");
      ctx.Fail("an any-state transition has no \"from\"");
    }
    if (!t.anyState) {
      if (t.from.empty()) ctx.Fail("a transition needs \"from\" or \"anyState\": true");
      // "from" and "to" are looked up in this layer only, so a transition cannot lead into another
      // layer.
      if (FindState(layer, t.from) < 0) {
        ScopedPath r(ctx, "from");
        ctx.Fail("no state '" + t.from + "' in this layer");
      }
    }
    if (t.to.empty()) ctx.Fail("a transition needs \"to\"");
    if (FindState(layer, t.to) < 0) {
      ScopedPath r(ctx, "to");
      ctx.Fail("no state '" + t.to + "' in this layer");
    }
    // NaN is not below 0 and slips past this test; the next one catches it.
    if (t.conditions.empty() && t.exitTime < 0)
      ctx.Fail("a transition needs conditions or an exit time, or it would fire every frame");
    if (!std::isfinite(t.exitTime)) {
      ScopedPath r(ctx, "exitTime");
      ctx.Fail("expected a finite number");
    }
    if (!(t.duration >= 0) || !std::isfinite(t.duration)) {
      ScopedPath r(ctx, "duration");
      ctx.Fail(Str("a duration is a number of seconds of at least 0, found ", t.duration));
    }
    // Exactly 1 is refused because Animator::Enter would start such a state at 0.
    if (!(t.offset >= 0 && t.offset < 1)) {
      ScopedPath r(ctx, "offset");
      ctx.Fail(Str("an offset is a normalised time from 0 up to 1, found ", t.offset));
    }
    ScopedPath r(ctx, "conditions");
    for (size_t k = 0; k < t.conditions.size(); ++k) {
      ScopedPath s(ctx, k);
      const AnimatorCondition& cond = t.conditions[k];
      if (cond.parameter.empty()) ctx.Fail("a condition names the \"parameter\" it tests");
      if (!ValidMode(cond.mode)) {
        ScopedPath u(ctx, "mode");
        ctx.Fail("expected If, IfNot, Greater, Less, Equals or NotEqual");
      }
      if (!std::isfinite(cond.threshold)) {
        ScopedPath u(ctx, "threshold");
        ctx.Fail("expected a finite number");
      }
    }
  }
}

// True the first time a pair of kind and name is seen, false from then on. The kind keeps a
// parameter and a state of the same name apart.
bool AnimatorWarnings::First(char kind, std::string_view name) {
  for (const auto& [k, n] : seen_)
    if (k == kind && n == name) return false;
  // The name is copied, since the view may refer to a temporary buffer, as in
  // Animator::ValidLayer.
  seen_.emplace_back(kind, std::string(name));
  return true;
}

int AnimatorGraph::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

const std::shared_ptr<const AnimatorGraph>& AnimatorController::graph() const {
  // A failed compile is kept too, so its error is logged once rather than every frame. While a
  // graph is held, edits to the parameters or layers do not reach it.
  if (!graph_) graph_ = Compile(*this);
  return graph_;
}

// ---- value traits ---------------------------------------------------------------------------------

void ValueTraits<AnimatorStateClip>::Read(const Json& j, void* dst, ReadContext& ctx) {
  auto& slot = *static_cast<AnimatorStateClip*>(dst);
  // Clears the slot first, so that null, or a change from an inline clip to an asset, leaves
  // nothing of the old value behind.
  slot = AnimatorStateClip();
  if (j.is_null()) return;
  if (!j.is_object()) ctx.Fail("expected a clip object or {\"asset\": ...}, found " + detail::JsonTypeName(j));
  if (j.contains("asset") || j.contains("ref")) {
    detail::ReadRef(j, &slot.asset, ctx, OpsFor<Ref<AnimationClip>>());
    return;
  }
  OpsFor<AnimationClipData>()->read(j, &slot.clip, ctx);
  // Set only after the read has succeeded; if it throws, the slot does not claim an inline clip.
  slot.hasInline = true;
}

void ValueTraits<AnimatorStateClip>::Write(const void* src, Json& out) {
  const auto& slot = *static_cast<const AnimatorStateClip*>(src);
  // The asset goes first when both are present, and is written as its path, not its contents.
  if (AnimationClip* a = slot.asset.get())
    out = Json{{"asset", a->assetPath()}};
  else if (slot.hasInline)
    OpsFor<AnimationClipData>()->write(&slot.clip, out);
  else
    out = nullptr;
}

void ValueTraits<AnimatorStateClip>::Copy(const void* src, void* dst, const CloneMap*) {
  *static_cast<AnimatorStateClip*>(dst) = *static_cast<const AnimatorStateClip*>(src);
}

void ValueTraits<AnimatorStateLoop>::Read(const Json& j, void* dst, ReadContext& ctx) {
  auto& loop = *static_cast<AnimatorStateLoop*>(dst);
  if (j.is_null()) {
    // Null, like -1, means the state does not decide and leaves looping to its clip.
    loop.value = -1;
    return;
  }
  if (!j.is_boolean()) ctx.Fail("expected true or false, found " + detail::JsonTypeName(j));
  loop.value = j.get<bool>() ? 1 : 0;
}

void ValueTraits<AnimatorStateLoop>::Write(const void* src, Json& out) {
  int8_t v = static_cast<const AnimatorStateLoop*>(src)->value;
  // The unset value goes out as null, so reading it back gives -1 again and not false.
  if (v < 0)
    out = nullptr;
  else
    out = v == 1;
}

void ValueTraits<AnimatorControllerLayer>::Read(const Json& j, void* dst, ReadContext& ctx) {
  if (!j.is_object()) ctx.Fail("expected a layer object, found " + detail::JsonTypeName(j));
  auto& layer = *static_cast<AnimatorControllerLayer*>(dst);
  detail::ReadRecordFields(TypeOf<AnimatorControllerLayer>(), j, &layer, ctx);
  // A layer does not know its controller here, so whether its parameter names exist has to wait
  // for CheckController.
  CheckLayer(layer, ctx);
}

void ValueTraits<AnimatorControllerLayer>::Write(const void* src, Json& out) {
  detail::WriteRecordFields(TypeOf<AnimatorControllerLayer>(), src, out);
}

void ValueTraits<AnimatorControllerLayer>::Copy(const void* src, void* dst, const CloneMap*) {
  *static_cast<AnimatorControllerLayer*>(dst) = *static_cast<const AnimatorControllerLayer*>(src);
}

}  // namespace ih
