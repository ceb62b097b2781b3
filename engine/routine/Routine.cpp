#include "engine/routine/Routine.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "engine/core/Guard.h"
#include "engine/core/Log.h"

namespace ih {

// ---- coroutine frame pool ------------------------------------------------------------------------
// Routines start and end all the time (every hit flash, every enemy's death); reusing frames keeps that
// off the general heap. Main thread only, like everything that runs routines.
namespace {
constexpr size_t kClass = 64;
constexpr size_t kClasses = 16;  // frames up to 1 KiB are pooled
struct FreeNode {
  FreeNode* next;
};
FreeNode* gFree[kClasses] = {};
}  // namespace

void* RoutinePromise::operator new(size_t size) {
  // Rounds up to 64-byte classes: 100 bytes gives c = 2, a 128-byte block from gFree[1], while
  // 1025 bytes gives 17 and uses the general heap.
  size_t c = (size + kClass - 1) / kClass;
  if (c > 0 && c <= kClasses) {
    if (FreeNode* n = gFree[c - 1]) {
      gFree[c - 1] = n->next;
      return n;
    }
    return ::operator new(c * kClass);
  }
  return ::operator new(size);
}

void RoutinePromise::operator delete(void* p, size_t size) {
  // Must compute the class exactly as operator new does, or a block could be reused for a frame
  // larger than it. Pooled blocks stay in their list and are not returned to the heap.
  size_t c = (size + kClass - 1) / kClass;
  if (c > 0 && c <= kClasses) {
    auto* n = static_cast<FreeNode*>(p);
    n->next = gFree[c - 1];
    gFree[c - 1] = n;
    return;
  }
  ::operator delete(p);
}

void RoutinePromise::unhandled_exception() {
  LogThrown("A routine", owner ? owner->object : nullptr);
}

// ---- Routine -------------------------------------------------------------------------------------

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = nullptr;
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();  // never started
}

bool Routine::ChildAwaiter::await_suspend(std::coroutine_handle<RoutinePromise> parent) {
  RoutinePromise& pp = parent.promise();
  pp.scheduler->StartChild(&pp, child);
  // The child may have finished synchronously, in which case the parent goes straight on.
  return pp.wait.kind == WaitKind::Awaiting;
}

bool RoutineHandle::Awaiter::await_suspend(std::coroutine_handle<RoutinePromise> h) {
  RoutinePromise& p = h.promise();
  RoutinePromise* target = token->promise;
  if (!target) return false;
  p.wait.kind = WaitKind::Awaiting;
  p.wait.predicate = nullptr;
  target->awaiters.push_back(&p);
  p.awaiting = target;
  return true;
}

namespace Wait {
void TimedAwaiter::await_suspend(std::coroutine_handle<RoutinePromise> h) {
  RoutinePromise& p = h.promise();
  const RoutineClock& c = p.scheduler->clock();
  p.wait.kind = kind;
  p.wait.predicate = nullptr;
  // IsReady wants a counter strictly above the mark, so even a wait of 0 seconds lasts until a
  // later frame.
  switch (kind) {
    case WaitKind::Seconds: p.wait.until = c.time + seconds; p.wait.mark = c.frame; break;
    case WaitKind::Realtime: p.wait.until = c.realtime + seconds; p.wait.mark = c.frame; break;
    case WaitKind::EndOfFrame: p.wait.mark = c.endOfFramePasses; break;
    case WaitKind::FixedStep: p.wait.mark = c.fixedSteps; break;
    default: p.wait.mark = c.frame; break;
  }
}
void PredicateAwaiter::await_suspend(std::coroutine_handle<RoutinePromise> h) {
  RoutinePromise& p = h.promise();
  p.wait.kind = kind;
  p.wait.mark = p.scheduler->clock().frame;
  p.wait.predicate = std::move(predicate);
}
}  // namespace Wait

// ---- scheduler -----------------------------------------------------------------------------------

namespace {
// Waits measured in seconds resume once the clock is within this of the target, so ten 0.1 s frames
// make one second despite rounding.
constexpr double kTimeSlack = 1e-5;
Routine::Handle HandleOf(RoutinePromise* p) { return Routine::Handle::from_promise(*p); }

// Tokens are made for every started routine; their shared blocks are recycled (main thread only).
template <typename T>
struct TokenAllocator {
  using value_type = T;
  struct FreeNode {
    FreeNode* next;
  };
  static inline FreeNode* free = nullptr;
  TokenAllocator() = default;
  template <typename U>
  TokenAllocator(const TokenAllocator<U>&) {}
  T* allocate(size_t n) {
    static_assert(sizeof(T) >= sizeof(FreeNode));
    if (n == 1 && free) {
      FreeNode* f = free;
      free = f->next;
      return reinterpret_cast<T*>(f);
    }
    return static_cast<T*>(::operator new(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) {
    if (n != 1) {
      ::operator delete(p);
      return;
    }
    auto* f = reinterpret_cast<FreeNode*>(p);
    f->next = free;
    free = f;
  }
  template <typename U>
  bool operator==(const TokenAllocator<U>&) const {
    return true;
  }
};
void ReleaseOwner(RoutinePromise* p) {
  if (p->owner && --p->owner->refs == 0) delete p->owner;
  p->owner = nullptr;
}
}  // namespace

RoutineScheduler::~RoutineScheduler() { StopEverything(); }

void RoutineScheduler::Register(RoutinePromise* p, detail::ControlBlock* owner) {
  p->scheduler = this;
  p->owner = owner;
  if (owner) ++owner->refs;
  p->token = std::allocate_shared<RoutineToken>(TokenAllocator<RoutineToken>());
  p->token->promise = p;
  p->slot = active_.size();
  active_.push_back(p);
  LinkToOwner(p);
}

void RoutineScheduler::LinkToOwner(RoutinePromise* p) {
  if (!p->owner) return;
  RoutinePromise*& head = p->owner->routines;
  if (!head) {
    head = p;
    p->ownerPrev = p;
    p->ownerNext = nullptr;
    return;
  }
  RoutinePromise* tail = head->ownerPrev;
  tail->ownerNext = p;
  p->ownerPrev = tail;
  p->ownerNext = nullptr;
  head->ownerPrev = p;
}

void RoutineScheduler::UnlinkFromOwner(RoutinePromise* p) {
  if (!p->owner || !p->ownerPrev) return;
  RoutinePromise*& head = p->owner->routines;
  if (head == p) {
    head = p->ownerNext;
    if (head) head->ownerPrev = p->ownerPrev;
  } else {
    p->ownerPrev->ownerNext = p->ownerNext;
    if (p->ownerNext)
      p->ownerNext->ownerPrev = p->ownerPrev;
    else
      head->ownerPrev = p->ownerPrev;
  }
  p->ownerPrev = p->ownerNext = nullptr;
}

RoutineHandle RoutineScheduler::Start(Object* owner, Routine routine) {
  Routine::Handle h = routine.release();
  if (!h) return {};
  RoutinePromise* p = &h.promise();
  Register(p, owner ? owner->control() : nullptr);
  // Taken before Resume, because a routine that ends at once is destroyed there along with its
  // promise.
  RoutineHandle handle(p->token);
  Resume(p);
  return handle;
}

void RoutineScheduler::StartChild(RoutinePromise* parent, Routine::Handle child) {
  RoutinePromise* c = &child.promise();
  // Sharing the parent's owner lets StopAll and a vanished owner end the child too. All links are
  // in place before Resume, as the child may finish inside it.
  Register(c, parent->owner);
  c->parent = parent;
  parent->child = c;
  parent->wait.kind = WaitKind::Awaiting;
  parent->wait.predicate = nullptr;
  c->awaiters.push_back(parent);
  Resume(c);
}

void RoutineScheduler::Resume(RoutinePromise* p) {
  Routine::Handle h = HandleOf(p);
  p->wait.kind = WaitKind::Running;
  // While running is set, a stop only raises stopRequested, since destroying a coroutine that is
  // executing is undefined. The request is honoured once it suspends or ends.
  p->running = true;
  ++passDepth_;
  h.resume();
  --passDepth_;
  p->running = false;
  if (h.done())
    Finish(p, false);
  else if (p->stopRequested)
    Finish(p, true);
}

void RoutineScheduler::Finish(RoutinePromise* p, bool stopped) {
  if (p->token->done) return;
  p->token->done = true;
  p->token->promise = nullptr;
  p->stopRequested = true;  // marks it as ending, so nothing resumes it from here on
  if (p->parent) {
    p->parent->child = nullptr;
    p->parent = nullptr;
  }
  if (RoutinePromise* c = p->child) {
    p->child = nullptr;
    c->parent = nullptr;
    std::erase(c->awaiters, p);
    if (c->running)
      c->stopRequested = true;
    else
      Finish(c, true);
  }
  // A stopped awaiter must not be woken later by whatever it waited for.
  if (p->awaiting) {
    std::erase(p->awaiting->awaiters, p);
    p->awaiting = nullptr;
  }
  std::vector<RoutinePromise*> awaiters = std::move(p->awaiters);
  for (RoutinePromise* a : awaiters)
    if (a->awaiting == p) a->awaiting = nullptr;
  if (p->slot < active_.size() && active_[p->slot] == p) active_[p->slot] = nullptr;
  needsCompact_ = true;
  UnlinkFromOwner(p);
  ReleaseOwner(p);
  HandleOf(p).destroy();

  for (RoutinePromise* a : awaiters) {
    if (a->stopRequested || a->wait.kind != WaitKind::Awaiting) continue;
    if (a->running) {
      a->wait.kind = WaitKind::Running;  // still inside its await: it simply goes on
    } else if (stopped) {
      a->wait.kind = WaitKind::Ready;
    } else {
      Resume(a);
    }
  }
  (void)stopped;
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
  if (!handle.token()) return;
  RoutinePromise* p = handle.token()->promise;
  if (!p) return;
  if (p->running)
    p->stopRequested = true;
  else
    Finish(p, true);
}

void RoutineScheduler::StopAll(const Object* owner) {
  if (!owner) return;
  detail::ControlBlock* block = owner->existingControl();
  if (!block) return;  // nothing ever referred to it, so no routine runs on it
  // Start order. Finishing one may finish others of the list (its child), so each finish starts again
  // from the head; routines already asked to stop (running ones) stay linked and are stepped over.
  RoutinePromise* p = block->routines;
  while (p) {
    if (p->stopRequested) {
      p = p->ownerNext;
      continue;
    }
    if (p->running) {
      p->stopRequested = true;
      p = p->ownerNext;
      continue;
    }
    Finish(p, true);
    p = block->routines;
  }
}

void RoutineScheduler::StopEverything() {
  for (size_t i = 0; i < active_.size(); ++i) {
    RoutinePromise* p = active_[i];
    if (!p || p->stopRequested) continue;
    if (p->running)
      p->stopRequested = true;
    else
      Finish(p, true);
  }
  Compact();
}

bool RoutineScheduler::IsReady(RoutinePromise* p, RoutinePass pass) {
  const WaitInfo& w = p->wait;
  const RoutineClock& c = clock_;
  switch (w.kind) {
    case WaitKind::Frame: return pass == RoutinePass::Update && c.frame > w.mark;
    case WaitKind::Seconds: return pass == RoutinePass::Update && c.frame > w.mark && c.time >= w.until - kTimeSlack;
    case WaitKind::Realtime:
      return pass == RoutinePass::Update && c.frame > w.mark && c.realtime >= w.until - kTimeSlack;
    case WaitKind::EndOfFrame: return pass == RoutinePass::EndOfFrame && c.endOfFramePasses > w.mark;
    case WaitKind::FixedStep: return pass == RoutinePass::Fixed && c.fixedSteps > w.mark;
    case WaitKind::Until:
    case WaitKind::While: {
      if (pass != RoutinePass::Update || c.frame <= w.mark) return false;
      bool holds = false;
      // A condition that throws ends its routine, as an exception in the routine's own body does.
      if (w.predicate && !Guarded("The wait condition of a routine", p->owner ? p->owner->object : nullptr,
                                  [&] { holds = w.predicate(); })) {
        Finish(p, true);
        return false;
      }
      return w.kind == WaitKind::Until ? holds : !holds;
    }
    case WaitKind::Ready: return pass == RoutinePass::Update;
    case WaitKind::Running:
    case WaitKind::Awaiting: return false;
  }
  return false;
}

void RoutineScheduler::Run(RoutinePass pass) {
  const size_t n = active_.size();  // routines started during this pass wait for the next one
  ++passDepth_;
  for (size_t i = 0; i < n; ++i) {
    RoutinePromise* p = active_[i];
    if (!p || p->running || p->stopRequested) continue;
    // Checked before IsReady so that no predicate runs for an owner that is gone.
    if (p->owner && !p->owner->object) {
      Finish(p, true);  // its behaviour is gone
      continue;
    }
    if (IsReady(p, pass)) Resume(p);
  }
  --passDepth_;
  // A pass or resume further out may still be walking active_, so only the outermost one compacts.
  if (passDepth_ == 0) Compact();
}

void RoutineScheduler::Compact() {
  if (!needsCompact_ || passDepth_ > 0) return;
  std::erase(active_, nullptr);
  for (size_t i = 0; i < active_.size(); ++i) active_[i]->slot = i;
  needsCompact_ = false;
}

size_t RoutineScheduler::activeCount() const {
  // Null slots stay until Compact, so the size of active_ would count ended routines.
  return static_cast<size_t>(std::count_if(active_.begin(), active_.end(), [](auto* p) { return p != nullptr; }));
}

}  // namespace ih
