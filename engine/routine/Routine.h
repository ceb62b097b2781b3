#pragma once
// Timed routines as C++20 coroutines. A routine belongs to a behaviour, starts running synchronously up to
// its first wait, and is resumed by the frame loop when its wait is over.
//
//   Routine Enemy::DisappearCR() {
//     co_await Wait::Seconds(2.f);
//     ...
//   }
//   StartCoroutine(DisappearCR());
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Object.h"

namespace ih {

class RoutineScheduler;
struct RoutinePromise;

enum class WaitKind : uint8_t {
  Running,     // being executed
  Frame,       // next frame's update pass
  Seconds,     // game time
  Realtime,    // unscaled time
  EndOfFrame,  // after rendering
  FixedStep,   // after the next physics step
  Until,       // predicate true
  While,       // predicate false
  Awaiting,    // another routine finishing (resumed by it)
  Ready,       // resume at the next update pass
};

// The clock values the scheduler compares waits against.
struct RoutineClock {
  double time = 0;          // game time
  double realtime = 0;      // unscaled
  uint64_t frame = 0;       // frame count
  uint64_t fixedSteps = 0;  // fixed steps run so far
  uint64_t endOfFramePasses = 0;
};

// Shared between a running routine and the handles that name it.
struct RoutineToken {
  RoutinePromise* promise = nullptr;  // null once finished or stopped
  bool done = false;
};

// Names a started routine for StopCoroutine and `co_await handle`.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineToken> t) : token_(std::move(t)) {}
  bool running() const { return token_ && !token_->done; }
  explicit operator bool() const { return running(); }
  const std::shared_ptr<RoutineToken>& token() const { return token_; }
  bool operator==(const RoutineHandle& o) const { return token_ == o.token_; }

  struct Awaiter {
    std::shared_ptr<RoutineToken> token;
    bool await_ready() const noexcept { return !token || token->done; }
    bool await_suspend(std::coroutine_handle<RoutinePromise> h);
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() const { return Awaiter{token_}; }

 private:
  std::shared_ptr<RoutineToken> token_;
};

class Routine {
 public:
  using promise_type = RoutinePromise;
  using Handle = std::coroutine_handle<RoutinePromise>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool valid() const { return static_cast<bool>(h_); }
  Handle release() {
    Handle h = h_;
    h_ = nullptr;
    return h;
  }

  // `co_await SubCR()`: runs the sub-routine as a child of the awaiting one; stopping the parent stops it.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child; }
    bool await_suspend(std::coroutine_handle<RoutinePromise> parent);
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{release()}; }

 private:
  Handle h_;
};

struct WaitInfo {
  WaitKind kind = WaitKind::Running;
  double until = 0;
  uint64_t mark = 0;  // frame / fixed step / end-of-frame pass count when the wait began
  std::function<bool()> predicate;
};

struct RoutinePromise {
  RoutineScheduler* scheduler = nullptr;
  detail::ControlBlock* owner = nullptr;  // counted reference to the owning behaviour
  RoutinePromise* parent = nullptr;        // set for a child started by `co_await SubCR()`
  RoutinePromise* child = nullptr;
  WaitInfo wait;
  std::shared_ptr<RoutineToken> token;
  std::vector<RoutinePromise*> awaiters;  // routines waiting for this one to end
  RoutinePromise* awaiting = nullptr;     // the routine whose handle this one awaits, if any
  // The owner's routines in start order (a ring through ownerPrev, so the head's is the tail), and
  // this one's place in the scheduler's list: stopping costs what the owner runs, not what all run.
  RoutinePromise* ownerNext = nullptr;
  RoutinePromise* ownerPrev = nullptr;
  size_t slot = 0;
  bool running = false;
  bool stopRequested = false;

  Routine get_return_object() { return Routine(Routine::Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() noexcept {}
  void unhandled_exception();

  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);
};

// Awaitables. All waits resume in the frame loop, never inside the call that started the wait.
namespace Wait {
struct TimedAwaiter {
  WaitKind kind;
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<RoutinePromise> h);
  void await_resume() const noexcept {}
};
struct PredicateAwaiter {
  WaitKind kind;
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<RoutinePromise> h);
  void await_resume() const noexcept {}
};
inline TimedAwaiter Frame() { return {WaitKind::Frame, 0}; }
inline TimedAwaiter Seconds(float s) { return {WaitKind::Seconds, s}; }
inline TimedAwaiter Realtime(float s) { return {WaitKind::Realtime, s}; }
inline TimedAwaiter EndOfFrame() { return {WaitKind::EndOfFrame, 0}; }
inline TimedAwaiter FixedStep() { return {WaitKind::FixedStep, 0}; }
inline PredicateAwaiter Until(std::function<bool()> p) { return {WaitKind::Until, std::move(p)}; }
inline PredicateAwaiter While(std::function<bool()> p) { return {WaitKind::While, std::move(p)}; }
}  // namespace Wait

enum class RoutinePass { Fixed, Update, EndOfFrame };

// Owns every started routine of a world and resumes them in the frame loop's passes.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  RoutineHandle Start(Object* owner, Routine routine);
  void Stop(const RoutineHandle& handle);
  void StopAll(const Object* owner);
  void StopEverything();
  void Run(RoutinePass pass);

  RoutineClock& clock() { return clock_; }
  size_t activeCount() const;

  // internal
  void StartChild(RoutinePromise* parent, Routine::Handle child);
  void Resume(RoutinePromise* p);

 private:
  void Register(RoutinePromise* p, detail::ControlBlock* owner);
  void LinkToOwner(RoutinePromise* p);
  void UnlinkFromOwner(RoutinePromise* p);
  // Finishes a routine whose wait condition throws.
  bool IsReady(RoutinePromise* p, RoutinePass pass);
  void Finish(RoutinePromise* p, bool stopped);
  void Compact();

  std::vector<RoutinePromise*> active_;
  RoutineClock clock_;
  int passDepth_ = 0;
  bool needsCompact_ = false;
};

}  // namespace ih
