#pragma once
// Tweens: a value animated through a getter and a setter from what it is when the tween starts (after
// its delay) to an end value, over a duration, with an ease. They run in the frame loop after the
// update routines, game-time tweens first, then real-time ones.
//
//   Tweens::Move(transform(), target, 0.5f).SetEase(Ease::OutBack).OnComplete([this] { Land(); });
//   Tweens::DelayedCall(2, [this] { Hide(); }).SetTarget(this);
//   Tweens::To([this] { return fill; }, [this](float v) { fill = v; }, 1.f, 0.3f).SetTarget(this);
//   co_await Tweens::Scale(transform(), Vector3::zero(), 0.2f);   // inside a routine
//
// Modules add their own shortcuts on the generic calls, with the component as the target so the tween
// dies with it:
//
//   inline Tween FillAmount(Image* i, float to, float s) {
//     return Tweens::To(i, [i] { return i->fillAmount; }, [i](float v) { i->fillAmount = v; }, to, s);
//   }
//
// A getter or setter that captures no more than two pointers (or a raw pointer and a number) is stored
// without a heap allocation; tween records themselves are pooled.
//
// Tweens outlive scene loads. One whose callbacks touch an object should have that object as its
// target, so that it dies with it instead of calling into a destroyed object.
#include <coroutine>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/Object.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"
#include "engine/routine/Routine.h"
#include "engine/tween/Ease.h"

namespace ih {

class Transform;

// How the rotation shortcuts reach an euler target.
enum class RotateMode : uint8_t {
  Fast,           // the shortest way to the target rotation
  FastBeyond360,  // turns the euler angles themselves, so (0, 360, 0) spins once about y
};

// Where a shortcut wants a transform: `transform()`, a Transform* or a Ref<Transform> all do.
struct TweenTransform {
  Transform* t;
  TweenTransform(Transform* p) : t(p) {}                 // NOLINT: implicit on purpose
  TweenTransform(Transform& r) : t(&r) {}                // NOLINT
  TweenTransform(const Ref<Transform>& r) : t(r.get()) {}  // NOLINT
  TweenTransform(std::nullptr_t) : t(nullptr) {}         // NOLINT
};

// A small copyable handle to a tween. Once the tween has completed or been killed the handle reads
// inactive and every call on it is ignored. The setters return the handle for chaining.
class Tween {
 public:
  Tween() = default;

  bool IsActive() const;
  bool IsPlaying() const;  // active and not paused (a tween waiting out its delay is playing)
  float Duration() const;  // one loop, without the delay; 0 once inactive
  // Time played since the delay ended, over every loop so far.
  float Elapsed() const;

  Tween SetEase(Ease e) const;
  // `parameter`: back overshoot, elastic amplitude or flash stroke count; `period`: elastic period.
  Tween SetEase(Ease e, float parameter, float period = 0.f) const;
  // The curve maps normalised time 0..1 to the fraction done (its keys normally run from 0 to 1).
  Tween SetEase(const AnimationCurve& curve) const;
  Tween SetDelay(float seconds) const;  // only before the tween has started
  Tween SetUpdate(bool realtime) const;  // true: unscaled time, so a time scale of 0 does not stop it
  // Total loop count; -1 loops forever. A yoyo loop plays backwards, so two yoyo loops end at the start.
  Tween SetLoops(int loops, LoopType type = LoopType::Restart) const;
  // The end value is an offset from the start value (a rotation to apply, for rotations).
  Tween SetRelative(bool relative = true) const;
  // Kill(target) reaches the tween, and it dies silently (no callbacks, no setter calls) once the
  // target is destroyed. Null clears it.
  Tween SetTarget(Object* target) const;
  Tween OnStart(std::function<void()> fn) const;     // once, when the delay is over
  Tween OnUpdate(std::function<void()> fn) const;    // after every value change
  Tween OnComplete(std::function<void()> fn) const;  // at the end of the last loop, not on a plain kill

  // complete: jump to the end value and run the completion first.
  void Kill(bool complete = false) const;
  void Complete() const { Kill(true); }
  void Pause() const;
  void Play() const;
  void TogglePause() const;

  bool operator==(const Tween&) const = default;
  explicit operator bool() const { return IsActive(); }

  // `co_await tween` in a routine resumes right after the tween completes (after its completion
  // callback), or at the next update pass when it is killed; at once when it is already inactive.
  struct Awaiter {
    uint32_t system, index, generation;
    bool await_ready() const noexcept;
    bool await_suspend(std::coroutine_handle<RoutinePromise> h) const;
    void await_resume() const noexcept {}
  };
  Awaiter operator co_await() const { return {system_, index_, generation_}; }

  uint32_t id() const { return index_; }  // slot of the record (diagnostics)

 protected:
  friend class TweenSystem;
  Tween(uint32_t system, uint32_t index, uint32_t generation)
      : system_(system), index_(index), generation_(generation) {}
  uint32_t system_ = 0, index_ = 0, generation_ = 0;
};

// A timeline of tweens, intervals and callbacks played as one tween. A tween placed in a sequence must
// not have started yet; from then on it lives and dies with the sequence, which alone can be killed,
// paused or completed. Callbacks run when the playhead passes them going forwards.
//
//   Tweens::Sequence()
//       .Append(Tweens::Scale(t, {1.2f, 1.2f, 1.2f}, 0.1f))
//       .Append(Tweens::Scale(t, Vector3::one(), 0.1f))
//       .SetTarget(t);
class TweenSequence : public Tween {
 public:
  TweenSequence() = default;
  TweenSequence Append(Tween t) const;            // after everything so far
  TweenSequence Join(Tween t) const;              // with the last tween appended, joined or inserted
  TweenSequence Insert(float at, Tween t) const;  // at a time of its own
  TweenSequence AppendInterval(float seconds) const;
  TweenSequence AppendCallback(std::function<void()> fn) const;
  TweenSequence InsertCallback(float at, std::function<void()> fn) const;

  TweenSequence SetDelay(float seconds) const { return Same(Tween::SetDelay(seconds)); }
  TweenSequence SetUpdate(bool realtime) const { return Same(Tween::SetUpdate(realtime)); }
  TweenSequence SetLoops(int loops, LoopType type = LoopType::Restart) const {
    return Same(Tween::SetLoops(loops, type));
  }
  TweenSequence SetTarget(Object* target) const { return Same(Tween::SetTarget(target)); }
  TweenSequence OnStart(std::function<void()> fn) const { return Same(Tween::OnStart(std::move(fn))); }
  TweenSequence OnComplete(std::function<void()> fn) const { return Same(Tween::OnComplete(std::move(fn))); }

 private:
  friend class TweenSystem;
  TweenSequence(uint32_t system, uint32_t index, uint32_t generation) : Tween(system, index, generation) {}
  TweenSequence Same(const Tween&) const { return *this; }
};

// ---- value plumbing --------------------------------------------------------------------------------

enum class TweenValue : uint8_t { None, Float, Vector2, Vector3, Quaternion, Color };

template <typename T>
struct TweenTraits;
template <>
struct TweenTraits<float> {
  static constexpr TweenValue kind = TweenValue::Float;
  static void Pack(float v, float* o) { o[0] = v; }
  static float Unpack(const float* i) { return i[0]; }
};
template <>
struct TweenTraits<Vector2> {
  static constexpr TweenValue kind = TweenValue::Vector2;
  static void Pack(Vector2 v, float* o) { o[0] = v.x, o[1] = v.y; }
  static Vector2 Unpack(const float* i) { return {i[0], i[1]}; }
};
template <>
struct TweenTraits<Vector3> {
  static constexpr TweenValue kind = TweenValue::Vector3;
  static void Pack(Vector3 v, float* o) { o[0] = v.x, o[1] = v.y, o[2] = v.z; }
  static Vector3 Unpack(const float* i) { return {i[0], i[1], i[2]}; }
};
template <>
struct TweenTraits<Quaternion> {
  static constexpr TweenValue kind = TweenValue::Quaternion;
  static void Pack(const Quaternion& v, float* o) { o[0] = v.x, o[1] = v.y, o[2] = v.z, o[3] = v.w; }
  static Quaternion Unpack(const float* i) { return {i[0], i[1], i[2], i[3]}; }
};
template <>
struct TweenTraits<Color> {
  static constexpr TweenValue kind = TweenValue::Color;
  static void Pack(Color v, float* o) { o[0] = v.r, o[1] = v.g, o[2] = v.b, o[3] = v.a; }
  static Color Unpack(const float* i) { return {i[0], i[1], i[2], i[3]}; }
};

// Values travel as up to four floats between the typed getters and setters and the engine.
using TweenReader = std::function<void(float*)>;
using TweenWriter = std::function<void(const float*)>;

namespace detail {
// Null `read` means `from` is fixed. Logs and returns an empty handle when there is no world.
Tween MakeTween(TweenValue kind, TweenReader read, TweenWriter write, const float* from, const float* to,
                float seconds, Object* target);

template <typename G>
using TweenGetterValue = std::decay_t<std::invoke_result_t<G&>>;

template <typename T, typename G>
TweenReader TweenReaderOf(G getter) {
  return [getter](float* out) mutable { TweenTraits<T>::Pack(static_cast<T>(getter()), out); };
}
template <typename T, typename S>
TweenWriter TweenWriterOf(S setter) {
  return [setter](const float* in) mutable { setter(TweenTraits<T>::Unpack(in)); };
}
}  // namespace detail

// ---- the calls game code uses ----------------------------------------------------------------------

namespace Tweens {

// Any value through a getter and a setter; the value type is what the getter returns (float, Vector2,
// Vector3, Quaternion or Color).
template <typename G, typename S, typename T = detail::TweenGetterValue<G>>
Tween To(G getter, S setter, std::type_identity_t<T> to, float seconds) {
  float end[4] = {};
  TweenTraits<T>::Pack(to, end);
  return detail::MakeTween(TweenTraits<T>::kind, detail::TweenReaderOf<T>(std::move(getter)),
                           detail::TweenWriterOf<T>(std::move(setter)), nullptr, end, seconds, nullptr);
}
// The same with a target, which is what a shortcut over a component's property wants.
template <typename G, typename S, typename T = detail::TweenGetterValue<G>>
Tween To(Object* target, G getter, S setter, std::type_identity_t<T> to, float seconds) {
  return To(std::move(getter), std::move(setter), to, seconds).SetTarget(target);
}
// A public field of an object, which is also the target: Tweens::To(image, &Image::fillAmount, 1, 0.2f).
template <typename C, typename T>
  requires std::is_base_of_v<Object, C>
Tween To(C* object, T C::*field, std::type_identity_t<T> to, float seconds) {
  return To(
      object, [object, field] { return object->*field; }, [object, field](T v) { object->*field = v; }, to,
      seconds);
}

// From a fixed start value to an end value; `onUpdate` receives each value.
template <typename T, typename F>
Tween Value(T from, std::type_identity_t<T> to, float seconds, F onUpdate) {
  float start[4] = {}, end[4] = {};
  TweenTraits<T>::Pack(from, start);
  TweenTraits<T>::Pack(to, end);
  return detail::MakeTween(TweenTraits<T>::kind, nullptr, detail::TweenWriterOf<T>(std::move(onUpdate)), start, end,
                           seconds, nullptr);
}

// A colour through its getter and setter.
template <typename G, typename S>
Tween Color(G getter, S setter, ih::Color to, float seconds) {
  return To<G, S, ih::Color>(std::move(getter), std::move(setter), to, seconds);
}
// The alpha of a colour; the rest of the colour is read again at every step, so it may change meanwhile.
template <typename G, typename S>
Tween Fade(G getter, S setter, float alpha, float seconds) {
  return To(
      [getter]() mutable -> float { return static_cast<ih::Color>(getter()).a; },
      [getter, setter](float a) mutable {
        ih::Color c = getter();
        c.a = a;
        setter(c);
      },
      alpha, seconds);
}

// Calls `fn` after `seconds` (game time unless SetUpdate(true)).
Tween DelayedCall(float seconds, std::function<void()> fn);
TweenSequence Sequence();

// Transform shortcuts; the transform is the target. They take a transform by pointer, reference or Ref.
Tween Move(TweenTransform t, Vector3 to, float seconds);
Tween LocalMove(TweenTransform t, Vector3 to, float seconds);
Tween Scale(TweenTransform t, Vector3 to, float seconds);
Tween Scale(TweenTransform t, float to, float seconds);
Tween Rotate(TweenTransform t, Vector3 eulerTo, float seconds, RotateMode mode = RotateMode::Fast);
Tween LocalRotate(TweenTransform t, Vector3 eulerTo, float seconds, RotateMode mode = RotateMode::Fast);
Tween Rotate(TweenTransform t, const Quaternion& to, float seconds);
Tween LocalRotate(TweenTransform t, const Quaternion& to, float seconds);
// Hops along the straight line from the local position to `to`: `jumps` parabolic arcs, each peaking
// `jumpPower` above the line. The path is fixed; the ease (default OutQuad) sets the pace along it.
Tween LocalJump(TweenTransform t, Vector3 to, float jumpPower, int jumps, float seconds);
// Springs the local scale towards start + `punch` and back: `vibrato` swings per second (at least one),
// each weaker than the last, ending on the start scale. `elasticity` (0..1) scales the swings to the
// far side of the start: 0 never passes it, 1 swings as far as the punch. Linear by default.
Tween PunchScale(TweenTransform t, Vector3 punch, float seconds, int vibrato = 10, float elasticity = 1.f);
// Shakes the local rotation around its start: `vibrato` shakes per second, each up to `strength`
// degrees per axis, turning back at every shake by the opposite direction give or take up to
// `randomness` degrees (0: straight back and forth, 180: any direction). Draws from the engine's
// Random; ends on the start rotation. `fadeOut` shrinks the shakes towards the end. Linear by default.
Tween ShakeRotation(TweenTransform t, float seconds, Vector3 strength, int vibrato = 10, float randomness = 90.f,
                    bool fadeOut = true);
Tween ShakeRotation(TweenTransform t, float seconds, float strength = 90.f, int vibrato = 10, float randomness = 90.f,
                    bool fadeOut = true);

// Every tween on `target` (exactly that object). complete: jump to the end and run the completion.
// Tweens inside a sequence go with their sequence. Returns how many went.
int Kill(Object* target, bool complete = false);
int KillAll(bool complete = false);
int Complete(Object* target);
bool IsTweening(Object* target);
int ActiveCount();  // live tweens and sequences (not counting those inside sequences)

}  // namespace Tweens

}  // namespace ih
