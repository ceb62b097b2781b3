#pragma once
// Events UI components raise (a button's onClick, a toggle's onValueChanged). Listeners added in code are
// called after the calls a designer wrote into the data, in the order they were added.
//
//   int id = button->onClick.AddListener([this] { Play(); });
//   button->onClick.RemoveListener(id);
//
// Invoking is safe when a listener adds or removes listeners (added ones wait for the next Invoke, removed
// ones that have not run yet are skipped) or destroys the object that owns the event, even immediately:
// the invocation then stops after that listener.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Guard.h"
#include "engine/core/Object.h"

namespace ih {

// A by-name method call written in data: {"target": {"ref": "Menu", "component": "MainMenu"},
// "method": "Play", "argument": 2}. The method is one of the target's registered methods; when the
// target component has none of that name, the other components of its object are tried.
struct UIPersistentCall {
  enum class Argument : uint8_t { None, Int, Float, String };
  Ref<Object> target;
  std::string method;
  Argument argument = Argument::None;
  int intArgument = 0;
  float floatArgument = 0;
  std::string stringArgument;
};

namespace detail {

template <typename... Args>
class UIEventCore {
 public:
  using Listener = std::function<void(Args...)>;

  UIEventCore() = default;
  // Copies carry the persistent calls only, as copying a component copies its data, not its wiring.
  UIEventCore(const UIEventCore& o) : calls_(o.calls_) {}
  UIEventCore& operator=(const UIEventCore& o) {
    calls_ = o.calls_;
    return *this;
  }
  ~UIEventCore() {
    // A running Invoke holds the state; it stops after the current listener and frees the rest.
    if (state_) state_->alive = false;
  }

  // Returns an id for RemoveListener (never 0).
  int AddListener(Listener fn) {
    if (!fn) return 0;
    State& s = EnsureState();
    int id = ++s.lastId;
    s.entries.push_back({id, std::move(fn)});
    ++s.live;
    return id;
  }
  // False when no listener has that id.
  bool RemoveListener(int id) {
    if (!state_ || id == 0) return false;
    for (Entry& e : state_->entries) {
      if (e.id == id) {
        Drop(e);
        Compact();
        return true;
      }
    }
    return false;
  }
  // Listeners added in code; the persistent calls stay.
  void RemoveAllListeners() {
    if (!state_) return;
    for (Entry& e : state_->entries)
      if (e.id) Drop(e);
    Compact();
  }
  int listenerCount() const { return state_ ? state_->live : 0; }

  const std::vector<UIPersistentCall>& persistentCalls() const { return calls_; }
  std::vector<UIPersistentCall>& persistentCalls() { return calls_; }

 protected:
  struct Entry {
    int id;  // 0 once removed
    Listener fn;
  };
  struct State {
    // A deque keeps running listeners in place while others are appended during an Invoke.
    std::deque<Entry> entries;
    int lastId = 0;
    int live = 0;
    int depth = 0;  // nested Invokes in progress
    bool alive = true;
    bool holes = false;
  };

  State& EnsureState() {
    if (!state_) state_ = std::make_shared<State>();
    return *state_;
  }

  // Nothing to do when null. Otherwise the state, kept alive by the caller for the whole Invoke.
  std::shared_ptr<State> BeginInvoke() {
    if (!state_ && calls_.empty()) return nullptr;
    EnsureState();
    return state_;
  }

  template <typename... CallArgs>
  void InvokeListeners(const std::shared_ptr<State>& keep, CallArgs&&... args) {
    State& s = *keep;
    ++s.depth;
    const size_t n = s.entries.size();
    for (size_t i = 0; i < n && s.alive; ++i) {
      Entry& e = s.entries[i];
      // A listener that throws is logged; the others still run.
      if (e.id) Guarded("A listener of a UI event", nullptr, [&] { e.fn(args...); });
    }
    --s.depth;
    if (s.depth == 0 && !s.alive) s.entries.clear();
    else if (s.alive) CompactState(s);
  }

  // Removed entries keep their function until no Invoke is running: one may be removing itself.
  void Drop(Entry& e) {
    e.id = 0;
    --state_->live;
    state_->holes = true;
  }
  void Compact() { CompactState(*state_); }
  static void CompactState(State& s) {
    if (s.depth > 0 || !s.holes) return;
    std::erase_if(s.entries, [](const Entry& x) { return x.id == 0; });
    s.holes = false;
  }

  std::vector<UIPersistentCall> calls_;
  std::shared_ptr<State> state_;
};

// Runs the persistent calls; `dynamicFloat` is the event's value, for events with one.
// Returns false when the owner went away during a call.
bool InvokePersistentCalls(const std::vector<UIPersistentCall>& calls, const bool* alive, const float* dynamicFloat);

}  // namespace detail

class UIEvent : public detail::UIEventCore<> {
 public:
  void Invoke();
};

// An event with one value (a slider's float, a toggle's bool). Persistent calls without an argument of
// their own receive the value when it is a number and the method takes one.
template <typename T>
class UIEvent1 : public detail::UIEventCore<T> {
  using Base = detail::UIEventCore<T>;

 public:
  void Invoke(T value) {
    std::shared_ptr<typename Base::State> keep = this->BeginInvoke();
    if (!keep) return;
    if (!this->calls_.empty()) {
      float f = 0;
      if constexpr (std::is_arithmetic_v<T>) f = static_cast<float>(value);
      if (!detail::InvokePersistentCalls(this->calls_, &keep->alive, std::is_arithmetic_v<T> ? &f : nullptr)) return;
    }
    this->InvokeListeners(keep, value);
  }
};

}  // namespace ih
