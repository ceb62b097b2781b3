#pragma once
// Easing functions: map a tween's normalised time (0..1) to the fraction of the way from its start to its
// end value. Most start at 0 and end at 1; the back and elastic eases overshoot on the way.
#include <cstdint>

namespace ih {

enum class Ease : uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,  // the default
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InExpo,
  OutExpo,
  InOutExpo,
  InBack,
  OutBack,
  InOutBack,
  OutBounce,
  OutElastic,
  // A flash: the value swings from the start to the end value and back as a cosine wave,
  // (1 - cos(pi * strokes * t)) / 2. Each stroke is one rise to the end or one fall back to the start,
  // eased in and out; the parameter is the number of strokes (rounded, at least 1, default 2). An even
  // count ends back at the start value (2 = one flash and back), an odd count ends on the end value.
  InOutFlash,
};

// How a looping tween starts each new loop.
enum class LoopType : uint8_t {
  Restart,  // jumps back to the start value
  Yoyo,     // plays backwards every other loop
};

namespace Eases {
// The usual overshoot of the back eases (about 10% past the end).
inline constexpr float kBackOvershoot = 1.70158f;
inline constexpr float kElasticPeriod = 0.3f;
inline constexpr float kFlashStrokes = 2.f;

// The parameter an ease uses when none is given: back overshoot, elastic amplitude, flash strokes.
float DefaultParameter(Ease e);
// `t` is clamped to 0..1. `parameter` is the back overshoot, the elastic amplitude or the flash stroke
// count (ignored by the other eases); `period` is the elastic period (0 picks the default).
float Evaluate(Ease e, float t, float parameter, float period = 0.f);
inline float Evaluate(Ease e, float t) { return Evaluate(e, t, DefaultParameter(e)); }
const char* Name(Ease e);
}  // namespace Eases

}  // namespace ih
