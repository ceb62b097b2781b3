/*
 * Holds a curve as keys in time order, which the constructor and AddKey maintain and Evaluate
 * relies on to find the segment around a time.
 */
#pragma once
#include <vector>

namespace ih {

// Tangents are slopes, in value per unit of time. An infinite one facing a segment makes it hold
// its first key's value.
struct Keyframe {
  float time = 0, value = 0, inTangent = 0, outTangent = 0;
  bool operator==(const Keyframe&) const = default;
};

// Cubic Hermite curve through its keys; clamped to the first/last value outside them.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float t0, float t1, float v);

  float Evaluate(float t) const;
  void AddKey(Keyframe k);
  const std::vector<Keyframe>& keys() const { return keys_; }
  int length() const { return static_cast<int>(keys_.size()); }
  bool operator==(const AnimationCurve&) const = default;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace ih
