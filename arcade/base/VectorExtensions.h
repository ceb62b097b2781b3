#pragma once
#include <cmath>

#include "engine/math/Vector.h"

namespace ih {

class VectorExtensions {
 public:
  // Distance on the ground plane: height is ignored.
  static float DistanceXZ(Vector3 _source, Vector3 _target) {
    float dx = _source.x - _target.x;
    float dz = _source.z - _target.z;
    return std::sqrt(dx * dx + dz * dz);
  }
};

}  // namespace ih
