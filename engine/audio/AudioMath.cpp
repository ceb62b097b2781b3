/*
 * Turns a sound's offset from the listener into a gain and a pan, then a pan into left and right
 * gains.
 */
#include "engine/audio/AudioMath.h"

#include <algorithm>
#include <cmath>

namespace ih {

SpatialGain Spatialize(const AudioListener& listener, Vector3 source, const AudioFalloff& f) {
  const Vector3 d = source - listener.position;
  const float dist = d.magnitude();
  SpatialGain s;
  // Keeps the divisions by minD finite when minDistance is 0.
  const float minD = std::max(f.minDistance, 1e-3f);
  if (!(dist <= f.maxDistance)) return {0.f, 0.f};  // also catches NaN positions
  s.gain = dist <= minD ? 1.f : minD / dist;
  // At the listener there is no direction, so pan stays 0.
  if (dist > 1e-4f) {
    const float side = Vector3::Dot(d, listener.right) / dist;
    const float near = std::min(dist / minD, 1.f);
    s.pan = std::clamp(side * near, -1.f, 1.f);
  }
  return s;
}

StereoGains PanGains(float pan, float gain) {
  constexpr float kQuarterPi = 0.78539816f;
  const float a = (std::clamp(pan, -1.f, 1.f) + 1.f) * kQuarterPi;  // 0 .. pi/2
  return {std::cos(a) * gain, std::sin(a) * gain};
}

}  // namespace ih
