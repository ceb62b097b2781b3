#pragma once
// How items fly into a carried stack and how a moving stack leans: one record, "StackingConfig" at the
// root of the assets, shared by every carried stack. The code defaults serve when the record is missing.
#include "engine/assets/Resources.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Vector.h"

namespace ih {

class StackingConfig : public AssetRecord {
 public:
  float AnimDuration = 0.3f;  // seconds for one item's move into the stack
  float MaxElevation = 0.6f;  // height of the hop on the way
  float MaxLean = 0.1f;       // strength of a moving stack's lean
  float MaxSpeed = 4.f;       // kept for data; nothing reads it
  AnimationCurve StackLeanCurve = AnimationCurve::Linear(0, 0, 1, 1);  // lean by height and speed
  AnimationCurve ElevationChange = AnimationCurve(
      {{0.f, 0.f, 4.f, 4.f}, {0.5f, 1.f, 0.f, 0.f}, {1.f, 0.f, -4.f, -4.f}});  // hop profile over 0..1
  AnimationCurve MoveCurve = AnimationCurve::Linear(0, 0, 1, 1);                // progress over 0..1
  bool ScrambleCharacterStacks = false;  // random tilts for stacked items
  Vector3 MaxScrambleAngle{5, 10, 5};    // degrees about x, y, z
};

}  // namespace ih
