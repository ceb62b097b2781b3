#pragma once
// Scalar helpers in the style game code expects of an engine.
#include <algorithm>
#include <cmath>
#include <limits>

namespace ih {

namespace Mathf {
inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.f;
inline constexpr float Rad2Deg = 180.f / PI;
inline constexpr float Infinity = std::numeric_limits<float>::infinity();
inline constexpr float MaxValue = 3.4028235e38f;  // largest finite float
inline constexpr float Epsilon = 1.401298e-45f;

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
// std::lerp lands exactly on a and b at t = 0 and 1, where a + (b - a) * t can miss by an ulp.
inline float Lerp(float a, float b, float t) { return std::lerp(a, b, Clamp01(t)); }
inline float LerpUnclamped(float a, float b, float t) { return std::lerp(a, b, t); }
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.f; }
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.f, length); }
inline float PingPong(float t, float length) {
  t = Repeat(t, length * 2.f);
  return length - std::fabs(t - length);
}
// Shortest signed difference between two angles in degrees, in [-180, 180].
inline float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360.f);
  if (d > 180.f) d -= 360.f;
  return d;
}
inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}
inline float MoveTowardsAngle(float current, float target, float maxDelta) {
  float d = DeltaAngle(current, target);
  if (-maxDelta < d && d < maxDelta) return target;
  return MoveTowards(current, current + d, maxDelta);
}
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
inline float Sign(float v) { return v >= 0.f ? 1.f : -1.f; }
inline bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1.1920929e-7f * 8.f);
}
inline float SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = -2.f * t * t * t + 3.f * t * t;
  return to * t + from * (1.f - t);
}
// Saved money, diamonds and counts grow by these: a sum past the int limit stays at the limit instead of
// wrapping round to a large negative number (signed overflow is undefined behaviour besides).
inline int SaturatingAdd(int a, int b) {
  int sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}
// A whole float as an int: past the int range it stays at the nearest limit and NaN reads 0, since a
// plain cast of those is undefined behaviour (a price times a designer's multiplier can be infinite).
inline int SaturatingToInt(float whole) {
  if (std::isnan(whole)) return 0;
  if (whole >= 2147483648.f) return std::numeric_limits<int>::max();
  if (whole <= -2147483648.f) return std::numeric_limits<int>::min();
  return static_cast<int>(whole);
}
inline int RoundToInt(float v) { return SaturatingToInt(std::nearbyint(v)); }  // halves to even
inline int FloorToInt(float v) { return SaturatingToInt(std::floor(v)); }
inline int CeilToInt(float v) { return SaturatingToInt(std::ceil(v)); }
}  // namespace Mathf

}  // namespace ih
