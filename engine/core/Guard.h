#pragma once
// The one way the engine calls game code (callbacks, listeners, contact handlers, routines, tween
// callbacks): whatever the game code throws is logged, naming the call and the object it was made on,
// and the engine goes on with the rest of its frame. The normal path is a plain call: nothing is
// allocated unless something was thrown.
#include <string_view>

namespace ih {

class Object;

// Logs the exception being handled: "<what> of '<object>' threw: <message>", or "<what> threw: ..."
// when there is no object. Only inside a catch block (or a coroutine's unhandled_exception).
[[gnu::cold]] void LogThrown(std::string_view what, const Object* who) noexcept;

// Runs `fn()`; true when it returned, false when it threw (and the exception was logged). `who` may be
// null; for a component the message names its game object.
template <typename F>
bool Guarded(std::string_view what, const Object* who, F&& fn) noexcept {
  try {
    fn();
    return true;
  } catch (...) {
    LogThrown(what, who);
    return false;
  }
}

}  // namespace ih
