/*
 * Computes the easing curves and registers the names of the two enums. Evaluate clamps the time,
 * then picks a formula by ease; the bounce and elastic curves have helpers of their own. The extra
 * parameter means something different for each family, and DefaultParameter supplies it when the
 * caller gives none. Several eases return their end values directly, because the formula would
 * miss 0 or 1 slightly.
 */
#include "engine/tween/Ease.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

// The numbers are written by hand and must match the order of the enumerators in the header; Name
// spells the same strings.
IH_ENUM(Ease, {{"Linear", 0},     {"InSine", 1},     {"OutSine", 2},    {"InOutSine", 3},  {"InQuad", 4},
               {"OutQuad", 5},    {"InOutQuad", 6},  {"InCubic", 7},    {"OutCubic", 8},   {"InOutCubic", 9},
               {"InExpo", 10},    {"OutExpo", 11},   {"InOutExpo", 12}, {"InBack", 13},    {"OutBack", 14},
               {"InOutBack", 15}, {"OutBounce", 16}, {"OutElastic", 17}, {"InOutFlash", 18}});
IH_ENUM(LoopType, {{"Restart", 0}, {"Yoyo", 1}});

namespace Eases {
namespace {
constexpr float kPi = Mathf::PI;

// Four parabolas with low points 0, 0.75, 0.9375 and 0.984375. Since n is d squared, they meet at
// height 1: the second ends 0.5 / d from its low point, and 7.5625 * (0.5 / 2.75)^2 + 0.75 = 1.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1.f / d) return n * t * t;
  if (t < 2.f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float OutElastic(float t, float amplitude, float period) {
  // The decaying wave still has an amplitude of about 0.001 at t = 1, so both ends are returned
  // exactly.
  if (t <= 0.f) return 0.f;
  if (t >= 1.f) return 1.f;
  if (period <= 0.f) period = kElasticPeriod;
  float s;
  // asin needs 1 / amplitude to be at most 1, so smaller amplitudes are raised to 1. The shift s
  // makes the sine equal -1 / amplitude at t = 0, where the curve therefore starts at 0. With
  // amplitude 1 and period 0.3, s is 0.075 and t = 0.15 gives about 1.35.
  if (amplitude < 1.f) {
    amplitude = 1.f;
    s = period / 4.f;
  } else {
    s = period / (2.f * kPi) * std::asin(1.f / amplitude);
  }
  return amplitude * std::exp2(-10.f * t) * std::sin((t - s) * (2.f * kPi) / period) + 1.f;
}
}  // namespace

float DefaultParameter(Ease e) {
  switch (e) {
    case Ease::InBack:
    case Ease::OutBack:
    case Ease::InOutBack: return kBackOvershoot;
    case Ease::OutElastic: return 1.f;
    case Ease::InOutFlash: return kFlashStrokes;
    default: return 0.f;
  }
}

float Evaluate(Ease e, float t, float p, float period) {
  if (!(t > 0.f)) t = 0.f;  // NaN too
  if (t > 1.f) t = 1.f;
  switch (e) {
    case Ease::Linear: return t;
    // The float cosine of pi / 2 is not exactly 0, so the end is returned directly.
    case Ease::InSine: return t >= 1.f ? 1.f : 1.f - std::cos(t * kPi / 2.f);
    case Ease::OutSine: return std::sin(t * kPi / 2.f);
    case Ease::InOutSine: return t >= 1.f ? 1.f : -(std::cos(kPi * t) - 1.f) / 2.f;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return t * (2.f - t);
    case Ease::InOutQuad: return t < 0.5f ? 2.f * t * t : 1.f - 2.f * (1.f - t) * (1.f - t);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      float u = 1.f - t;
      return 1.f - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.f * t * t * t;
      float u = 1.f - t;
      return 1.f - 4.f * u * u * u;
    }
    // The formula gives 2^-10 at t = 0, not 0, hence the special case.
    case Ease::InExpo: return t <= 0.f ? 0.f : std::exp2(10.f * (t - 1.f));
    case Ease::OutExpo: return t >= 1.f ? 1.f : 1.f - std::exp2(-10.f * t);
    case Ease::InOutExpo:
      if (t <= 0.f) return 0.f;
      if (t >= 1.f) return 1.f;
      return t < 0.5f ? std::exp2(20.f * t - 10.f) / 2.f : (2.f - std::exp2(-20.f * t + 10.f)) / 2.f;
    // Negative until t reaches p / (p + 1), about 0.63 for the default p; t = 0.5 gives about
    // -0.088. OutBack is the same curve turned round, giving about 1.088 there.
    case Ease::InBack: return t * t * ((p + 1.f) * t - p);
    case Ease::OutBack: {
      float u = t - 1.f;
      return 1.f + u * u * ((p + 1.f) * u + p);
    }
    case Ease::InOutBack: {
      // Each half is scaled to half height, which would also halve the overshoot. The larger s
      // makes up for it: the default 1.70158 becomes about 2.595, and the dip stays near 10%.
      float s = p * 1.525f;
      if (t < 0.5f) {
        float u = 2.f * t;
        return u * u * ((s + 1.f) * u - s) / 2.f;
      }
      float u = 2.f * t - 2.f;
      return (u * u * ((s + 1.f) * u + s) + 2.f) / 2.f;
    }
    case Ease::OutBounce: return OutBounce(t);
    case Ease::OutElastic: return OutElastic(t, p, period);
    case Ease::InOutFlash: {
      float strokes = std::round(p);
      // Written as a negated test so that NaN also becomes one stroke. With two strokes, t = 0.5
      // gives 1 and t = 1 gives 0.
      if (!(strokes >= 1.f)) strokes = 1.f;
      // Whole strokes land exactly on 0 or 1 rather than a cosine's rounding error away.
      if (t >= 1.f) return std::fmod(strokes, 2.f) == 1.f ? 1.f : 0.f;
      return (1.f - std::cos(kPi * strokes * t)) / 2.f;
    }
  }
  // Reached only by a value outside the enum, which is treated as linear.
  return t;
}

const char* Name(Ease e) {
  switch (e) {
    case Ease::Linear: return "Linear";
    case Ease::InSine: return "InSine";
    case Ease::OutSine: return "OutSine";
    case Ease::InOutSine: return "InOutSine";
    case Ease::InQuad: return "InQuad";
    case Ease::OutQuad: return "OutQuad";
    case Ease::InOutQuad: return "InOutQuad";
    case Ease::InCubic: return "InCubic";
    case Ease::OutCubic: return "OutCubic";
    case Ease::InOutCubic: return "InOutCubic";
    case Ease::InExpo: return "InExpo";
    case Ease::OutExpo: return "OutExpo";
    case Ease::InOutExpo: return "InOutExpo";
    case Ease::InBack: return "InBack";
    case Ease::OutBack: return "OutBack";
    case Ease::InOutBack: return "InOutBack";
    case Ease::OutBounce: return "OutBounce";
    case Ease::OutElastic: return "OutElastic";
    case Ease::InOutFlash: return "InOutFlash";
  }
  return "?";
}
}  // namespace Eases

}  // namespace ih
