#pragma once
// A camera-facing strip through a list of points (aim lines, ranges), in world or local space.
#include <vector>

#include "engine/render/Renderer.h"

namespace ih {

class LineRenderer : public Renderer {
 public:
  std::vector<Vector3> positions;
  bool useWorldSpace = true;
  bool loop = false;
  float startWidth = 1.f;
  float endWidth = 1.f;
  Color startColor = Color::white();
  Color endColor = Color::white();

  int positionCount() const { return static_cast<int>(positions.size()); }
  void set_positionCount(int n) { positions.resize(static_cast<size_t>(n < 0 ? 0 : n)); }
  // Out-of-range indices are ignored (reading gives zero).
  void SetPosition(int index, Vector3 p);
  Vector3 GetPosition(int index) const;
  void SetPositions(const std::vector<Vector3>& p) { positions = p; }

  Bounds bounds() const override;
  void AppendTo(RenderFrame& frame) const override;

 private:
  Vector3 WorldPoint(size_t i) const;
};

}  // namespace ih
