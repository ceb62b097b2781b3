#pragma once
// A ribbon behind a moving object: the object's positions of the last `time` seconds of game time,
// recorded after everything moved (LateUpdate) and drawn as a camera-facing strip that narrows and
// fades from the newest point to the oldest.
#include <vector>

#include "engine/render/Renderer.h"

namespace ih {

class TrailRenderer : public Renderer {
 public:
  float time = 5.f;
  float startWidth = 1.f;  // at the object
  float endWidth = 0.f;    // at the oldest point
  Color startColor = Color::white();
  Color endColor{1.f, 1.f, 1.f, 0.f};
  float minVertexDistance = 0.1f;
  bool emitting = true;
  // Destroys the object once its trail has run out after having points.
  bool autodestruct = false;

  // Forgets every recorded point.
  void Clear();
  int positionCount() const { return static_cast<int>(count_); }
  // Oldest first.
  Vector3 GetPosition(int index) const;

  Bounds bounds() const override;
  void AppendTo(RenderFrame& frame) const override;
  void OnEnable() override;
  void LateUpdate() override;

 private:
  struct Point {
    Vector3 position;
    double time;
  };
  const Point& At(size_t i) const { return points_[(head_ + i) % points_.size()]; }
  void Push(const Point& p);
  void ExpireOlderThan(double cutoff);

  std::vector<Point> points_;  // a ring: the oldest at head_
  size_t head_ = 0, count_ = 0;
  Vector3 lastRecorded_;
  bool hasLast_ = false;  // kept after the points run out, so a resting object adds none
  bool hadPoints_ = false;
};

}  // namespace ih
