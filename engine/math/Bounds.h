/*
 * Provides a 3D box and a 2D rectangle with containment tests. The box stores centre and size and
 * derives its corners on demand, so growing it goes through the corners and back.
 */
#pragma once
#include "engine/math/Vector.h"

namespace ih {

// Axis-aligned box by centre and size.
struct Bounds {
  Vector3 center;
  Vector3 size;
  constexpr Bounds() = default;
  constexpr Bounds(Vector3 c, Vector3 s) : center(c), size(s) {}

  Vector3 extents() const { return size * 0.5f; }
  Vector3 min() const { return center - extents(); }
  Vector3 max() const { return center + extents(); }
  void SetMinMax(Vector3 mn, Vector3 mx) {
    size = mx - mn;
    center = mn + size * 0.5f;
  }
  // The present corners take part, so a box meant to enclose just a set of points must start at
  // one of them.
  void Encapsulate(Vector3 p) { SetMinMax(Vector3::Min(min(), p), Vector3::Max(max(), p)); }
  void Encapsulate(const Bounds& b) {
    Encapsulate(b.min());
    Encapsulate(b.max());
  }
  bool Contains(Vector3 p) const {
    Vector3 mn = min(), mx = max();
    // Both faces count as inside.
    return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y && p.z >= mn.z && p.z <= mx.z;
  }
  bool Intersects(const Bounds& b) const {
    Vector3 a0 = min(), a1 = max(), b0 = b.min(), b1 = b.max();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
  }
  bool operator==(const Bounds&) const = default;
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  // The far edges are excluded: x = 0 with width 10 takes 0 but not 10.
  bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  bool operator==(const Rect&) const = default;
};

}  // namespace ih
