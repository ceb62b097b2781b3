/*
 * Turns a list of points into one ribbon of the frame, with width and colour blended from start to
 * end. AppendTo fills two arrays of the RenderFrame, where firstPoint and pointCount tie a ribbon
 * to its points. Drawing and bounds() both go through WorldPoint, so they agree on the space.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/GameObject.h"

namespace ih {

IH_COMPONENT(LineRenderer, Renderer) {
  t.Field("positions", &LineRenderer::positions);
  t.Field("useWorldSpace", &LineRenderer::useWorldSpace);
  t.Field("loop", &LineRenderer::loop);
  t.Field("startWidth", &LineRenderer::startWidth);
  t.Field("endWidth", &LineRenderer::endWidth);
  t.Field("startColor", &LineRenderer::startColor);
  t.Field("endColor", &LineRenderer::endColor);
}

void LineRenderer::SetPosition(int index, Vector3 p) {
  if (index >= 0 && static_cast<size_t>(index) < positions.size()) positions[static_cast<size_t>(index)] = p;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= positions.size()) return Vector3::zero();
  return positions[static_cast<size_t>(index)];
}

// Does no range check: callers must keep i below positions.size().
Vector3 LineRenderer::WorldPoint(size_t i) const {
  return useWorldSpace ? positions[i] : transform().TransformPoint(positions[i]);
}

Bounds LineRenderer::bounds() const {
  if (positions.empty()) return Renderer::bounds();
  Bounds b(WorldPoint(0), Vector3::zero());
  for (size_t i = 1; i < positions.size(); ++i) b.Encapsulate(WorldPoint(i));
  return b;
}

void LineRenderer::AppendTo(RenderFrame& frame) const {
  const size_t count = positions.size();
  // One point makes no strip, and leaving here also keeps n - 1 below from being zero.
  if (count < 2) return;
  // A loop repeats its first point to close the strip: 3 points give n = 4, t runs 0, 1/3, 2/3, 1,
  // and i % count turns the last index, 3, back into 0.
  const size_t n = count + (loop ? 1 : 0);
  const Material& mat = DrawMaterial(0);
  Ribbon& r = frame.ribbons.emplace_back();
  // Taken before any point is added, so it is the index of this ribbon's first point in the shared
  // array.
  r.firstPoint = static_cast<uint32_t>(frame.ribbonPoints.size());
  r.pointCount = static_cast<uint32_t>(n);
  r.texture = mat.mainTexture.empty() ? -1 : frame.TextureIndex(mat.mainTexture);
  r.additive = mat.shaderKind() == ShaderKind::ParticleAdditive;
  for (size_t i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(n - 1);
    RibbonPoint& p = frame.ribbonPoints.emplace_back();
    p.position = WorldPoint(i % count);
    p.width = Mathf::Lerp(startWidth, endWidth, t);
    p.color = Color::Lerp(startColor, endColor, t) * mat.color;
  }
}

}  // namespace ih
