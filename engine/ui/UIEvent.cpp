/*
 * Runs the method calls that a UI event carries as data and converts them to and from JSON. An
 * Invoke takes hold of a shared state, makes the persistent calls in list order, then runs the
 * listeners; the state's alive flag, cleared by the event's destructor, ends the run at either
 * stage. The argument kind of a call decides which method signatures are tried, on the target
 * first and then on the other components of its object. The read, write and copy functions do the
 * work behind UIEventTraits.
 */
#include "engine/reflect/Json.h"
#include "engine/ui/UIEvent.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/UIEventTraits.h"

namespace ih {

namespace {

bool CallOnUnguarded(Object* o, const UIPersistentCall& c, const std::string& method, const float* dynamicFloat) {
  switch (c.argument) {
    case UIPersistentCall::Argument::None:
      // A call without its own argument prefers the event's value: a slider at 0.5 tries the
      // method with 0.5 first, and only when that does not fit calls it with no argument.
      if (dynamicFloat && CallFloatMethod(o, method, *dynamicFloat)) return true;
      return CallMethod(o, method);
    case UIPersistentCall::Argument::Int:
      // An integer also suits a method that takes a float: the reader stores 2 in intArgument and
      // 2.0 in floatArgument, so the second attempt has its value ready.
      return CallIntMethod(o, method, c.intArgument) || CallFloatMethod(o, method, c.floatArgument);
    case UIPersistentCall::Argument::Float:
      return CallFloatMethod(o, method, c.floatArgument);
    case UIPersistentCall::Argument::String:
      return CallStringMethod(o, method, c.stringArgument);
  }
  return false;
}

// True when `o` has the method; a method that throws is logged and counts as called.
bool CallOn(Object* o, const UIPersistentCall& c, const std::string& method, const float* dynamicFloat) {
  // Starts true because a throw skips the assignment below; the call then counts as made, and no
  // sibling component is tried.
  bool found = true;
  Guarded("A call of a UI event", o, [&] { found = CallOnUnguarded(o, c, method, dynamicFloat); });
  return found;
}

}  // namespace

namespace detail {

bool InvokePersistentCalls(const std::vector<UIPersistentCall>& calls, const bool* alive, const float* dynamicFloat) {
  const size_t n = calls.size();
  for (size_t i = 0; i < n; ++i) {
    const UIPersistentCall& c = calls[i];
    Object* target = c.target.get();
    if (!target) continue;  // its object was destroyed
    // Local copies: the call may destroy the event that holds them.
    const std::string method = c.method;
    bool done = CallOn(target, c, method, dynamicFloat);
    // The flag lives in the state the caller holds, so it can be read after the event is gone;
    // `calls` and `c` cannot, hence the return before either is touched again.
    if (!*alive) return false;
    if (!done) {
      if (auto* comp = dynamic_cast<Component*>(target)) {
        // Copied because the call may add or remove components.
        std::vector<Component*> others = comp->gameObject().components();
        for (Component* other : others) {
          if (other == comp) continue;
          if (CallOn(other, c, method, dynamicFloat)) {
            done = true;
            break;
          }
        }
        if (!*alive) return false;
      }
    }
    if (!done) {
      auto* comp = dynamic_cast<Component*>(target);
      const std::string& who = comp ? comp->gameObject().name() : target->name();
      Log::Error(Str("UI event: '", who, "' has no method '", method, "' that fits this call"));
    }
  }
  return true;
}

void ReadPersistentCalls(const Json& j, std::vector<UIPersistentCall>& calls, ReadContext& ctx) {
  if (!j.is_array()) ctx.Fail("expected a list of calls [{\"target\": {\"ref\": ...}, \"method\": ...}], found " + JsonTypeName(j));
  // Emptying first makes the resize below build every entry anew, so no field of an earlier list
  // survives.
  calls.clear();
  // Sized first: references are resolved later into these exact places.
  calls.resize(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    ScopedPath p(ctx, i);
    const Json& cj = j[i];
    if (!cj.is_object()) ctx.Fail("a call is an object with \"target\" and \"method\"");
    UIPersistentCall& c = calls[i];
    for (auto it = cj.begin(); it != cj.end(); ++it) {
      const std::string& k = it.key();
      ScopedPath q(ctx, k);
      const Json& v = it.value();
      if (k == "target") {
        ReadRef(v, &c.target, ctx, OpsFor<Ref<Object>>());
      } else if (k == "method") {
        if (!v.is_string() || v.get<std::string>().empty()) ctx.Fail("expected a method name");
        c.method = v.get<std::string>();
      } else if (k == "argument") {
        // Integers are tested first because is_number() accepts them too: 2 becomes Int, 2.0
        // becomes Float.
        if (v.is_number_integer()) {
          c.argument = UIPersistentCall::Argument::Int;
          c.intArgument = v.get<int>();
          c.floatArgument = static_cast<float>(c.intArgument);
        } else if (v.is_number()) {
          c.argument = UIPersistentCall::Argument::Float;
          c.floatArgument = v.get<float>();
        } else if (v.is_string()) {
          c.argument = UIPersistentCall::Argument::String;
          c.stringArgument = v.get<std::string>();
        } else {
          ctx.Fail("expected a number or a string, found " + JsonTypeName(v));
        }
      } else {
        ctx.Fail("unknown key in a call (use target, method, argument)");
      }
    }
    // Keys may come in any order, so a missing one shows only after the loop.
    if (!cj.contains("target")) ctx.Fail("a call needs a \"target\"");
    if (c.method.empty()) ctx.Fail("a call needs a \"method\"");
  }
}

void WritePersistentCalls(const std::vector<UIPersistentCall>& calls, Json& out) {
  out = Json::array();
  for (const UIPersistentCall& c : calls) {
    Json cj;
    cj["target"] = nullptr;  // references are not saved
    cj["method"] = c.method;
    switch (c.argument) {
      case UIPersistentCall::Argument::None: break;
      case UIPersistentCall::Argument::Int: cj["argument"] = c.intArgument; break;
      case UIPersistentCall::Argument::Float: cj["argument"] = c.floatArgument; break;
      case UIPersistentCall::Argument::String: cj["argument"] = c.stringArgument; break;
    }
    out.push_back(std::move(cj));
  }
}

void CopyPersistentCalls(const std::vector<UIPersistentCall>& src, std::vector<UIPersistentCall>& dst, const CloneMap* map) {
  dst = src;
  // Without a map the targets stay those of the source; with one, each reference is copied again
  // through the map.
  if (!map) return;
  for (size_t i = 0; i < src.size(); ++i)
    OpsFor<Ref<Object>>()->copy(&src[i].target, &dst[i].target, map);
}

}  // namespace detail

void UIEvent::Invoke() {
  std::shared_ptr<State> keep = BeginInvoke();
  if (!keep) return;
  // A false result means a call destroyed this event, so no member may be used after it.
  if (!calls_.empty() && !detail::InvokePersistentCalls(calls_, &keep->alive, nullptr)) return;
  InvokeListeners(keep);
}

}  // namespace ih
