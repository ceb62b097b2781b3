/*
 * Implements the tween handles and the functions that create tweens. A handle names a record by
 * system, index and generation, and its methods look that record up again on every call, so a
 * handle whose tween has gone does nothing or reports false or 0. Setters change the record, not
 * the handle, and return a copy of the handle so that calls can be chained. The creating functions
 * work on TweenSystem::Current() and give back an empty handle when there is none. Plain moves,
 * scales and turns are described by a getter and a setter, while jumps, punches, shakes and
 * delayed calls ask the system for a special shape.
 */
#include "engine/tween/Tween.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"

namespace ih {

namespace {
using Record = TweenSystem::Record;

// Runs `f(system, record)` when the handle names a live tween.
template <typename F>
void With(uint32_t system, uint32_t index, uint32_t generation, F&& f) {
  // Two lookups can miss, the system and the record, and either one skips f silently. f runs at
  // most once and before With returns, so callers can capture locals by reference and preset the
  // result for a miss.
  if (TweenSystem* s = TweenSystem::Resolve(system))
    if (Record* r = s->Find(index, generation)) f(*s, *r);
}

// Logs which function was given no transform and returns an empty handle, so a chain of setters
// after the failed call still runs.
Tween NoTransform(const char* what) {
  Log::Error(Str("Tweens::", what, " needs a transform"));
  return {};
}
}  // namespace

// ---- handle ---------------------------------------------------------------------------------------

bool Tween::IsActive() const {
  // Only asks whether the record exists, so a paused tween is active too.
  TweenSystem* s = TweenSystem::Resolve(system_);
  return s && s->Find(index_, generation_);
}

bool Tween::IsPlaying() const {
  bool playing = false;
  // Goes by the paused flag alone; the preset false stands for a tween that no longer exists.
  With(system_, index_, generation_, [&](TweenSystem&, Record& r) { playing = !r.paused; });
  return playing;
}

float Tween::Duration() const {
  float d = 0.f;
  With(system_, index_, generation_, [&](TweenSystem& s, Record& r) { d = s.Duration(r); });
  return d;
}

float Tween::Elapsed() const {
  float e = 0.f;
  With(system_, index_, generation_, [&](TweenSystem& s, Record& r) { e = s.Elapsed(r); });
  return e;
}

// Goes back to the ease's own default parameter, dropping one set earlier. The period of 0 makes
// the elastic ease use its default period.
Tween Tween::SetEase(Ease e) const { return SetEase(e, Eases::DefaultParameter(e), 0.f); }

Tween Tween::SetEase(Ease e, float parameter, float period) const {
  With(system_, index_, generation_, [&](TweenSystem& s, Record& r) { s.SetEase(r, e, parameter, period); });
  return *this;
}

Tween Tween::SetEase(const AnimationCurve& curve) const {
  With(system_, index_, generation_, [&](TweenSystem& s, Record& r) { s.SetCurve(r, curve); });
  return *this;
}

Tween Tween::SetDelay(float seconds) const {
  With(system_, index_, generation_, [&](TweenSystem& s, Record& r) { s.SetDelay(r, seconds); });
  return *this;
}

Tween Tween::SetUpdate(bool realtime) const {
  // Written straight to the record with no check on whether the tween has started, unlike
  // SetRelative.
  With(system_, index_, generation_, [&](TweenSystem&, Record& r) { r.realtime = realtime; });
  return *this;
}

Tween Tween::SetLoops(int loops, LoopType type) const {
  With(system_, index_, generation_, [&](TweenSystem& s, Record& r) { s.SetLoops(r, loops, type); });
  return *this;
}

Tween Tween::SetRelative(bool relative) const {
  With(system_, index_, generation_, [&](TweenSystem&, Record& r) {
    // Ignored once the tween has started.
    if (!r.started) r.relative = relative;
  });
  return *this;
}

Tween Tween::SetTarget(Object* target) const {
  With(system_, index_, generation_, [&](TweenSystem&, Record& r) {
    // Passing null clears both fields. hasTarget records separately from the pointer that a target
    // was given.
    r.target = target;
    r.hasTarget = target != nullptr;
  });
  return *this;
}

Tween Tween::OnStart(std::function<void()> fn) const {
  // Replaces a callback set earlier, as OnUpdate and OnComplete do; there is one slot for each. If
  // the tween is gone, fn is simply dropped.
  With(system_, index_, generation_, [&](TweenSystem&, Record& r) { r.onStart = std::move(fn); });
  return *this;
}

Tween Tween::OnUpdate(std::function<void()> fn) const {
  With(system_, index_, generation_, [&](TweenSystem&, Record& r) { r.onUpdate = std::move(fn); });
  return *this;
}

Tween Tween::OnComplete(std::function<void()> fn) const {
  With(system_, index_, generation_, [&](TweenSystem&, Record& r) { r.onComplete = std::move(fn); });
  return *this;
}

void Tween::Kill(bool complete) const {
  With(system_, index_, generation_, [&](TweenSystem& s, Record& r) { s.KillRecord(r, complete); });
}

void Tween::Pause() const {
  With(system_, index_, generation_, [&](TweenSystem& s, Record& r) { s.SetPaused(r, true); });
}

void Tween::Play() const {
  With(system_, index_, generation_, [&](TweenSystem& s, Record& r) { s.SetPaused(r, false); });
}

void Tween::TogglePause() const {
  // Reads and flips the flag within one lookup, so the toggle acts on the record's present state.
  With(system_, index_, generation_, [&](TweenSystem& s, Record& r) { s.SetPaused(r, !r.paused); });
}

// A tween that has already ended counts as ready, so the routine carries on without suspending.
bool Tween::Awaiter::await_ready() const noexcept { return !Tween(system, index, generation).IsActive(); }

// Returning false resumes the routine at once. That happens when the record is not found or
// AddWaiter declines; true leaves the routine suspended, with its promise handed to the system by
// AddWaiter.
bool Tween::Awaiter::await_suspend(std::coroutine_handle<RoutinePromise> h) const {
  bool waiting = false;
  With(system, index, generation, [&](TweenSystem& s, Record& r) { waiting = s.AddWaiter(r, h.promise()); });
  return waiting;
}

// ---- sequence handle ------------------------------------------------------------------------------

namespace {
// Like With, but also skips records that are not sequences, so the sequence methods have no effect
// on an ordinary tween.
template <typename F>
void WithSequence(uint32_t system, uint32_t index, uint32_t generation, F&& f) {
  With(system, index, generation, [&](TweenSystem& s, Record& r) {
    if (r.shape == TweenSystem::Shape::Sequence) f(s, r);
  });
}
}  // namespace

TweenSequence TweenSequence::Append(Tween t) const {
  // The 0 fills the position argument, which only Insert has a value for; Join passes 0 as well.
  WithSequence(system_, index_, generation_,
               [&](TweenSystem& s, Record& r) { s.AddToSequence(r, TweenSystem::ItemKind::Append, 0.f, t); });
  return *this;
}

TweenSequence TweenSequence::Join(Tween t) const {
  WithSequence(system_, index_, generation_,
               [&](TweenSystem& s, Record& r) { s.AddToSequence(r, TweenSystem::ItemKind::Join, 0.f, t); });
  return *this;
}

TweenSequence TweenSequence::Insert(float at, Tween t) const {
  WithSequence(system_, index_, generation_,
               [&](TweenSystem& s, Record& r) { s.AddToSequence(r, TweenSystem::ItemKind::Insert, at, t); });
  return *this;
}

TweenSequence TweenSequence::AppendInterval(float seconds) const {
  WithSequence(system_, index_, generation_, [&](TweenSystem& s, Record& r) { s.AddInterval(r, seconds); });
  return *this;
}

TweenSequence TweenSequence::AppendCallback(std::function<void()> fn) const {
  // The flag tells the two callback forms apart: true appends and the time is just 0, while
  // InsertCallback passes false with the time it was given.
  WithSequence(system_, index_, generation_,
               [&](TweenSystem& s, Record& r) { s.AddCallback(r, 0.f, true, std::move(fn)); });
  return *this;
}

TweenSequence TweenSequence::InsertCallback(float at, std::function<void()> fn) const {
  WithSequence(system_, index_, generation_,
               [&](TweenSystem& s, Record& r) { s.AddCallback(r, at, false, std::move(fn)); });
  return *this;
}

// ---- creation -------------------------------------------------------------------------------------

Tween detail::MakeTween(TweenValue kind, TweenReader read, TweenWriter write, const float* from, const float* to,
                        float seconds, Object* target) {
  // With no current system, neither the reader nor the writer is called and the caller gets an
  // empty handle.
  TweenSystem* s = TweenSystem::Current();
  if (!s) return {};
  return s->Create(kind, std::move(read), std::move(write), from, to, seconds, target);
}

namespace Tweens {

Tween DelayedCall(float seconds, std::function<void()> fn) {
  TweenSystem* s = TweenSystem::Current();
  if (!s) return {};
  // A tween that has no value to read or write: its duration is the delay and fn is its completion
  // callback. It is created without a target, so a caller who wants to find it by object has to
  // add SetTarget.
  return s->CreateShaped(TweenSystem::Shape::Call, TweenValue::None, nullptr, nullptr, nullptr, seconds, nullptr, {})
      .SetEase(Ease::Linear)
      .OnComplete(std::move(fn));
}

TweenSequence Sequence() {
  TweenSystem* s = TweenSystem::Current();
  return s ? s->CreateSequence() : TweenSequence();
}

Tween Move(TweenTransform arg, Vector3 to, float seconds) {
  Transform* t = arg.t;
  if (!t) return NoTransform("Move");
  // The two lambdas hold the bare Transform pointer, and t is passed as the first argument as
  // well, to tie the tween to that object. The other transform tweens below follow the same
  // pattern with a different property.
  return To(t, [t] { return t->position(); }, [t](Vector3 v) { t->set_position(v); }, to, seconds);
}

Tween LocalMove(TweenTransform arg, Vector3 to, float seconds) {
  Transform* t = arg.t;
  if (!t) return NoTransform("LocalMove");
  return To(t, [t] { return t->localPosition(); }, [t](Vector3 v) { t->set_localPosition(v); }, to, seconds);
}

Tween Scale(TweenTransform arg, Vector3 to, float seconds) {
  Transform* t = arg.t;
  if (!t) return NoTransform("Scale");
  return To(t, [t] { return t->localScale(); }, [t](Vector3 v) { t->set_localScale(v); }, to, seconds);
}

// Uniform scaling: the one factor is used on all three axes.
Tween Scale(TweenTransform t, float to, float seconds) { return Scale(t, Vector3{to, to, to}, seconds); }

Tween Rotate(TweenTransform arg, const Quaternion& to, float seconds) {
  Transform* t = arg.t;
  if (!t) return NoTransform("Rotate");
  return To(t, [t] { return t->rotation(); }, [t](Quaternion q) { t->set_rotation(q); }, to, seconds);
}

Tween LocalRotate(TweenTransform arg, const Quaternion& to, float seconds) {
  Transform* t = arg.t;
  if (!t) return NoTransform("LocalRotate");
  return To(t, [t] { return t->localRotation(); }, [t](Quaternion q) { t->set_localRotation(q); }, to, seconds);
}

Tween Rotate(TweenTransform arg, Vector3 eulerTo, float seconds, RotateMode mode) {
  Transform* t = arg.t;
  if (!t) return NoTransform("Rotate");
  // Fast turns the angles into one orientation, so whole turns are lost: from zero, a target of
  // 360 degrees about y is where the object already is. The other path tweens the angles as plain
  // numbers and passes through everything between 0 and 360.
  if (mode == RotateMode::Fast) return Rotate(t, Quaternion::Euler(eulerTo), seconds);
  return To(t, [t] { return t->eulerAngles(); }, [t](Vector3 e) { t->set_eulerAngles(e); }, eulerTo, seconds);
}

Tween LocalRotate(TweenTransform arg, Vector3 eulerTo, float seconds, RotateMode mode) {
  Transform* t = arg.t;
  if (!t) return NoTransform("LocalRotate");
  // The same choice as in Rotate, made on the local angles.
  if (mode == RotateMode::Fast) return LocalRotate(t, Quaternion::Euler(eulerTo), seconds);
  return To(
      t, [t] { return t->localEulerAngles(); }, [t](Vector3 e) { t->set_localEulerAngles(e); }, eulerTo, seconds);
}

namespace {
TweenReader LocalPositionOf(Transform* t) {
  return detail::TweenReaderOf<Vector3>([t] { return t->localPosition(); });
}
}  // namespace

Tween LocalJump(TweenTransform arg, Vector3 to, float jumpPower, int jumps, float seconds) {
  Transform* t = arg.t;
  if (!t) return NoTransform("LocalJump");
  TweenSystem* s = TweenSystem::Current();
  if (!s) return {};
  // The system takes the target as plain floats, three of them to match TweenValue::Vector3.
  float end[3] = {to.x, to.y, to.z};
  // The shape's parameters are the jump height and the number of jumps, where zero or a negative
  // count becomes one. No ease is set here, unlike in the punch and shake below, so the tween
  // keeps the one it was created with.
  return s->CreateShaped(TweenSystem::Shape::Jump, TweenValue::Vector3, LocalPositionOf(t),
                         detail::TweenWriterOf<Vector3>([t](Vector3 v) { t->set_localPosition(v); }), end, seconds, t,
                         {jumpPower, float(std::max(1, jumps)), 0.f});
}

Tween PunchScale(TweenTransform arg, Vector3 punch, float seconds, int vibrato, float elasticity) {
  Transform* t = arg.t;
  if (!t) return NoTransform("PunchScale");
  TweenSystem* s = TweenSystem::Current();
  if (!s) return {};
  // vibrato is a rate per second: 10 over 0.25 s is 2.5, rounded to 3 swings. An infinite or NaN
  // duration counts as 0 here, which keeps the product finite, and the result is at least one
  // swing.
  float swings = std::max(1.f, std::round(float(vibrato) * (std::isfinite(seconds) ? seconds : 0.f)));
  float amount[3] = {punch.x, punch.y, punch.z};
  // The punch amount takes the place of an end value. The linear ease passes time to the shape
  // unchanged, so the swings are not squeezed towards one end.
  return s->CreateShaped(TweenSystem::Shape::Punch, TweenValue::Vector3,
                         detail::TweenReaderOf<Vector3>([t] { return t->localScale(); }),
                         detail::TweenWriterOf<Vector3>([t](Vector3 v) { t->set_localScale(v); }), amount, seconds, t,
                         {swings, Mathf::Clamp01(elasticity), 0.f})
      .SetEase(Ease::Linear);
}

Tween ShakeRotation(TweenTransform arg, float seconds, Vector3 strength, int vibrato, float randomness, bool fadeOut) {
  Transform* t = arg.t;
  if (!t) return NoTransform("ShakeRotation");
  TweenSystem* s = TweenSystem::Current();
  if (!s) return {};
  // Worked out like the swings of a punch but with a minimum of two: 10 per second over 0.1 s is
  // 1, raised to 2.
  float shakes = std::max(2.f, std::round(float(vibrato) * (std::isfinite(seconds) ? seconds : 0.f)));
  float amount[4] = {strength.x, strength.y, strength.z, 0.f};  // read as many floats as a rotation has
  // The parameter slots are floats, so fadeOut travels as 1 or 0. randomness is limited to 0 to
  // 180.
  return s->CreateShaped(TweenSystem::Shape::Shake, TweenValue::Quaternion,
                         detail::TweenReaderOf<Quaternion>([t] { return t->localRotation(); }),
                         detail::TweenWriterOf<Quaternion>([t](Quaternion q) { t->set_localRotation(q); }), amount, seconds,
                         t, {shakes, Mathf::Clamp(randomness, 0.f, 180.f), fadeOut ? 1.f : 0.f})
      .SetEase(Ease::Linear);
}

Tween ShakeRotation(TweenTransform t, float seconds, float strength, int vibrato, float randomness, bool fadeOut) {
  // Uses the same strength on all three axes.
  return ShakeRotation(t, seconds, Vector3{strength, strength, strength}, vibrato, randomness, fadeOut);
}

int Kill(Object* target, bool complete) {
  TweenSystem* s = TweenSystem::Current();
  // Returns the system's count, or 0 when no system exists, as KillAll does.
  return s ? s->Kill(target, complete) : 0;
}

int KillAll(bool complete) {
  TweenSystem* s = TweenSystem::Current();
  return s ? s->KillAll(complete) : 0;
}

// Completing is a kill with the complete flag set, so it shares Kill's lookup and return value.
int Complete(Object* target) { return Kill(target, true); }

bool IsTweening(Object* target) {
  TweenSystem* s = TweenSystem::Current();
  return s && s->IsTweening(target);
}

int ActiveCount() {
  TweenSystem* s = TweenSystem::Current();
  return s ? s->activeCount() : 0;
}

}  // namespace Tweens

}  // namespace ih
