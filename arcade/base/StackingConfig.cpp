/*
 * Names the stacking record's fields for the type registry, so that an asset can fill in the
 * timing, curves and tilt limits. The strings are the keys, so changing one cuts it off from
 * existing records.
 */
#include "arcade/base/StackingConfig.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_ASSET(StackingConfig, AssetRecord) {
  t.Field("AnimDuration", &StackingConfig::AnimDuration);
  t.Field("MaxElevation", &StackingConfig::MaxElevation);
  t.Field("MaxLean", &StackingConfig::MaxLean);
  t.Field("MaxSpeed", &StackingConfig::MaxSpeed);
  t.Field("StackLeanCurve", &StackingConfig::StackLeanCurve);
  t.Field("ElevationChange", &StackingConfig::ElevationChange);
  t.Field("MoveCurve", &StackingConfig::MoveCurve);
  t.Field("ScrambleCharacterStacks", &StackingConfig::ScrambleCharacterStacks);
  t.Field("MaxScrambleAngle", &StackingConfig::MaxScrambleAngle);
}

}  // namespace ih
