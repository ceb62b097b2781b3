/*
 * Records where an object has been and turns that record into a ribbon for the frame. LateUpdate
 * drops expired points, then adds the current position if the object has moved far enough;
 * AppendTo only reads the points and shades each by its age. Enabling the trail clears it first.
 * The points sit in a ring of count_ entries starting at head_ and are read through At(), which
 * needs a ring that is not empty.
 */
#include "engine/render/TrailRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace ih {

IH_COMPONENT(TrailRenderer, Renderer) {
  t.Field("time", &TrailRenderer::time);
  t.Field("startWidth", &TrailRenderer::startWidth);
  t.Field("endWidth", &TrailRenderer::endWidth);
  t.Field("startColor", &TrailRenderer::startColor);
  t.Field("endColor", &TrailRenderer::endColor);
  t.Field("minVertexDistance", &TrailRenderer::minVertexDistance);
  t.Field("emitting", &TrailRenderer::emitting);
  t.Field("autodestruct", &TrailRenderer::autodestruct);
}

void TrailRenderer::Clear() {
  head_ = 0;
  count_ = 0;
  hasLast_ = false;
}

Vector3 TrailRenderer::GetPosition(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= count_) return Vector3::zero();
  return At(static_cast<size_t>(index)).position;
}

void TrailRenderer::Push(const Point& p) {
  if (count_ == points_.size()) {
    // Grow the ring, unrolled so the oldest is first again; a steady trail stops growing.
    std::vector<Point> bigger;
    bigger.reserve(points_.empty() ? 64 : points_.size() * 2);
    for (size_t i = 0; i < count_; ++i) bigger.push_back(At(i));
    // Sizing to the full capacity makes every reserved slot usable, at least 64 after the first
    // growth and doubling from there.
    bigger.resize(bigger.capacity());
    points_.swap(bigger);
    head_ = 0;
  }
  // With 64 slots, head_ at 60 and 10 points, the new one lands in slot (60 + 10) % 64 = 6.
  points_[(head_ + count_) % points_.size()] = p;
  ++count_;
}

void TrailRenderer::ExpireOlderThan(double cutoff) {
  while (count_ > 0 && At(0).time <= cutoff) {
    head_ = (head_ + 1) % points_.size();
    --count_;
  }
}

void TrailRenderer::OnEnable() {
  Renderer::OnEnable();
  // A trail switched back on starts where the object is, not where it was switched off.
  Clear();
}

void TrailRenderer::LateUpdate() {
  const double now = Time::timeAsDouble();
  ExpireOlderThan(now - time);
  if (emitting) {
    Vector3 at = transform().position();
    if (!hasLast_ || Vector3::Distance(lastRecorded_, at) >= minVertexDistance) {
      Push({at, now});
      lastRecorded_ = at;
      hasLast_ = true;
    }
  }
  if (count_ > 0) hadPoints_ = true;
  if (autodestruct && hadPoints_ && count_ == 0) Destroy(&gameObject());
}

Bounds TrailRenderer::bounds() const {
  if (count_ == 0) return Renderer::bounds();
  Bounds b(At(0).position, Vector3::zero());
  for (size_t i = 1; i < count_; ++i) b.Encapsulate(At(i).position);
  b.Encapsulate(transform().position());
  return b;
}

void TrailRenderer::AppendTo(RenderFrame& frame) const {
  if (count_ == 0) return;
  const double now = Time::timeAsDouble();
  const Vector3 head = transform().position();
  // The last recorded point can lag behind by up to minVertexDistance, so while emitting the
  // ribbon is extended to the object's present position.
  const bool withHead = emitting && Vector3::Distance(At(count_ - 1).position, head) > 1e-4f;
  const size_t n = count_ + (withHead ? 1 : 0);
  if (n < 2) return;
  const Material& mat = DrawMaterial(0);
  Ribbon& r = frame.ribbons.emplace_back();
  r.firstPoint = static_cast<uint32_t>(frame.ribbonPoints.size());
  r.pointCount = static_cast<uint32_t>(n);
  r.texture = mat.mainTexture.empty() ? -1 : frame.TextureIndex(mat.mainTexture);
  r.additive = mat.shaderKind() == ShaderKind::ParticleAdditive;
  // A time of zero or less would divide by zero or reverse the ages, hence the fallback of 1
  // second.
  const float life = time > 0.f ? time : 1.f;
  for (size_t i = 0; i < n; ++i) {
    Vector3 p = i < count_ ? At(i).position : head;
    float age = i < count_ ? static_cast<float>((now - At(i).time) / life) : 0.f;
    age = Mathf::Clamp01(age);
    RibbonPoint& rp = frame.ribbonPoints.emplace_back();
    rp.position = p;
    // With time = 5, a point 2 seconds old has age 0.4, so the default widths 1 and 0 give 0.6.
    rp.width = Mathf::Lerp(startWidth, endWidth, age);
    rp.color = Color::Lerp(startColor, endColor, age) * mat.color;
  }
}

}  // namespace ih
