/*
 * Computes the geometry of an image: the aspect-fitted rectangle, and the partly filled shape as a
 * triangle fan. Horizontal and vertical fills are a shortened rectangle. Radial fills use Exit to
 * find where the start and end rays leave the rectangle, and put the corners swept over between
 * those two points. The result is in the same space as the rectangle passed in.
 */
#include "engine/ui/Image.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace ih {

IH_ENUM(ImageType, {{"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}, {"Filled", 3}});
IH_ENUM(FillMethod, {{"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3}, {"Radial360", 4}});

IH_COMPONENT(Image, Graphic) {
  t.Field("sprite", &Image::sprite);
  t.Field("imageType", &Image::type);  // "type" names the component in data
  t.Field("fillMethod", &Image::fillMethod);
  t.Field("fillOrigin", &Image::fillOrigin);
  t.Field("fillAmount", &Image::fillAmount);
  t.Field("fillClockwise", &Image::fillClockwise);
  t.Field("preserveAspect", &Image::preserveAspect);
}

void Image::SetNativeSize() {
  RectTransform* rt = rectTransform();
  if (!rt || !sprite) return;
  // The anchors must meet first, so that sizeDelta is the size itself.
  rt->set_anchorMax(rt->anchorMin());
  rt->set_sizeDelta(sprite->size());
}

Rect Image::DrawRect(const Rect& r) const {
  if (!preserveAspect || !sprite || sprite->width() <= 0 || sprite->height() <= 0) return r;
  Vector2 s = sprite->size();
  // A 50x50 sprite in a 200x100 rectangle gets k = min(4, 2) = 2, so it covers 100x100, moved 50
  // to the right.
  float k = std::fmin(r.width / s.x, r.height / s.y);
  float w = s.x * k, h = s.y * k;
  return {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
}

namespace {

// Where a ray from `c` (inside or on the rectangle) leaves it.
Vector2 Exit(const Rect& r, Vector2 c, float degrees) {
  float a = degrees * Mathf::Deg2Rad;
  Vector2 d{std::cos(a), std::sin(a)};
  float t = Mathf::Infinity;
  // Near-zero components are skipped: the cosine of 90 degrees comes out around -4e-8, and a ray
  // going up along the left edge would otherwise stop at its start.
  if (d.x > 1e-6f) t = std::fmin(t, (r.x + r.width - c.x) / d.x);
  if (d.x < -1e-6f) t = std::fmin(t, (r.x - c.x) / d.x);
  if (d.y > 1e-6f) t = std::fmin(t, (r.y + r.height - c.y) / d.y);
  if (d.y < -1e-6f) t = std::fmin(t, (r.y - c.y) / d.y);
  if (!std::isfinite(t) || t < 0.f) t = 0.f;
  return {c.x + d.x * t, c.y + d.y * t};
}

float Wrap360(float a) {
  a = std::fmod(a, 360.f);
  return a < 0.f ? a + 360.f : a;
}

}  // namespace

Image::FillShape Image::ComputeFill(const Rect& r, FillMethod method, int origin, float amount, bool clockwise) {
  FillShape f;
  amount = Mathf::Clamp01(amount);
  if (!(amount > 0.f) || r.width <= 0.f || r.height <= 0.f) return f;
  // Wraps out-of-range origins into 0..3, negative ones too: -1 becomes 3.
  origin = ((origin % 4) + 4) % 4;
  const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;

  if (method == FillMethod::Horizontal || method == FillMethod::Vertical) {
    Rect s = r;
    if (method == FillMethod::Horizontal) {
      s.width = r.width * amount;
      if (origin % 2 == 1) s.x = x1 - s.width;
    } else {
      s.height = r.height * amount;
      if (origin % 2 == 1) s.y = y1 - s.height;
    }
    f.points[0] = {s.x, s.y};
    f.points[1] = {s.x + s.width, s.y};
    f.points[2] = {s.x + s.width, s.y + s.height};
    f.points[3] = {s.x, s.y + s.height};
    f.count = 4;
    return f;
  }

  Vector2 c;
  float start, range;
  // Lowest direction of the quarter or half turn, counter-clockwise from +x, per origin.
  static constexpr float kBase[4] = {0.f, -90.f, 180.f, 90.f};
  if (method == FillMethod::Radial90) {
    static constexpr Vector2 kCorner[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    c = {x0 + r.width * kCorner[origin].x, y0 + r.height * kCorner[origin].y};
    range = 90.f;
    start = kBase[origin];
  } else if (method == FillMethod::Radial180) {
    static constexpr Vector2 kEdge[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
    c = {x0 + r.width * kEdge[origin].x, y0 + r.height * kEdge[origin].y};
    range = 180.f;
    start = kBase[origin];
  } else {
    static constexpr float kStart[4] = {270.f, 0.f, 90.f, 180.f};
    c = {x0 + r.width * 0.5f, y0 + r.height * 0.5f};
    range = 360.f;
    start = kStart[origin];
  }
  float sign = 1.f;
  if (clockwise) {
    sign = -1.f;
    // Origin 0 of Radial90 covers 0 to 90 degrees, so a clockwise fill starts at 90 and goes down
    // to 0.
    if (range < 360.f) start += range;  // sweep the same quarter or half the other way
  }
  const float sweep = range * amount;

  // Boundary points in sweep order: the start, the corners passed, the end.
  Vector2 boundary[7];
  // At most six points are stored: the start, four corners and the end. With the centre that is
  // seven, within points[8].
  int n = 0;
  boundary[n++] = Exit(r, c, start);
  const Vector2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  float keys[4];
  Vector2 passed[4];
  int np = 0;
  // Half of a clockwise Radial360 from the bottom of a square starts at 270 and sweeps 180:
  // bottom-left is passed at 45 and top-left at 135, while the right corners lie at 225 and 315
  // and are left out.
  for (const Vector2& k : corners) {
    Vector2 v = k - c;
    // A corner that is itself the centre, as in Radial90, has no direction.
    if (v.sqrMagnitude() < 1e-10f) continue;
    float d = Wrap360((std::atan2(v.y, v.x) * Mathf::Rad2Deg - start) * sign);
    // Corners on the start or end ray are already given by Exit.
    if (d <= 1e-3f || d >= sweep - 1e-3f) continue;
    int i = np++;
    while (i > 0 && keys[i - 1] > d) {
      keys[i] = keys[i - 1];
      passed[i] = passed[i - 1];
      --i;
    }
    keys[i] = d;
    passed[i] = k;
  }
  for (int i = 0; i < np; ++i) boundary[n++] = passed[i];
  boundary[n++] = Exit(r, c, start + sign * sweep);

  f.points[0] = c;
  // A clockwise sweep is reversed so that the fan stays counter-clockwise.
  for (int i = 0; i < n; ++i) f.points[1 + i] = sign > 0.f ? boundary[i] : boundary[n - 1 - i];
  f.count = n + 1;
  return f;
}

}  // namespace ih
