#pragma once
// Where a sound sits for the listener: how loud (fall-off with distance) and how far left or right
// (pan). Pure functions, so the rules are tested without a device.
#include "engine/math/Vector.h"

namespace ih {

struct AudioListener {
  Vector3 position;
  Vector3 right{1, 0, 0};  // unit; the camera's right
};

// Inverse-distance fall-off: full volume up to `minDistance`, then minDistance / distance, cut to
// silence past `maxDistance` (such a sound takes no voice). World units. The defaults suit the game's
// chase camera, which sits about 20 units from the car: the car itself is heard at full volume.
struct AudioFalloff {
  float minDistance = 25.f;
  float maxDistance = 140.f;
};

struct SpatialGain {
  float gain = 1.f;  // 0..1, multiplies the sound's volume
  float pan = 0.f;   // -1 left .. +1 right
};

// Pan is the sideways share of the direction to the sound (so a sound straight ahead or behind is
// centred), narrowed inside `minDistance` so that a sound at the listener does not jump between ears.
SpatialGain Spatialize(const AudioListener& listener, Vector3 source, const AudioFalloff& falloff = {});

struct StereoGains {
  float left = 0.f, right = 0.f;
};
// Equal-power pan law: centred is 0.707 on each side, so a sound keeps its loudness as it moves across.
StereoGains PanGains(float pan, float gain = 1.f);

}  // namespace ih
