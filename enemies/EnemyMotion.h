#pragma once
// The steering arithmetic shared by the walking enemies and the enemy cars.
#include <cmath>

#include "engine/math/Vector.h"

namespace ih::enemy_motion {

inline constexpr float kRadToDeg = 57.29578f;
inline constexpr float kTinyDirection = 0.00001f;

// Unit vector on the ground plane from `from` to `to`; zero when they (nearly) coincide.
inline Vector3 FlatDirection(Vector3 from, Vector3 to) {
  Vector3 d{to.x - from.x, 0.f, to.z - from.z};
  float m = d.magnitude();
  return m < kTinyDirection ? Vector3::zero() : d / m;
}

// Yaw that faces along a ground-plane direction: 0 looks along +z, 90 along +x.
inline float HeadingOf(Vector3 flat) { return 90.f - std::atan2(flat.z, flat.x) * kRadToDeg; }

// desired − current, wrapped into [0, 360) and then mapped into (−180, 180].
inline float HeadingError(float desired, float current) {
  float e = std::fmod(desired - current, 360.f);
  if (e < 0.f) e += 360.f;
  if (e > 180.f) e -= 360.f;
  return e;
}

}  // namespace ih::enemy_motion
