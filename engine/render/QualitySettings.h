#pragma once
// The game's graphics levels. Level 0 is low (no multisampling, no shadows), level 1 is high (4× MSAA,
// hard and soft shadows). Changing the level resets the shadow setting to the level's own; game code
// may then lower it. A new world starts at level 1.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/RenderFrame.h"

namespace ih {

class QualitySettings {
 public:
  // Out-of-range levels are clamped with a warning. Without applyExpensiveChanges the multisampling of
  // the new level waits until a later change that applies it.
  static void SetQualityLevel(int level, bool applyExpensiveChanges = true);
  static int GetQualityLevel() { return level_; }
  static const std::vector<std::string>& names();

  static inline ShadowQuality shadows = ShadowQuality::All;
  static inline float shadowDistance = 50.f;
  // Share of their particles that effects emit (0..1): the graphics detail lowers it so that a phone
  // with less to spare draws thinner smoke and fewer sparks. A burst of one or more keeps at least one.
  static inline float particleDetail = 1.f;
  // Samples per pixel the window renders with: 0 (none) or 4.
  static int antiAliasing() { return antiAliasing_; }
  // Bumped whenever antiAliasing changes, so the front end knows to rebuild its targets.
  static uint32_t antiAliasingVersion() { return aaVersion_; }

  static void ResetToDefaults();

 private:
  static inline int level_ = 1;
  static inline int antiAliasing_ = 4;
  static inline uint32_t aaVersion_ = 0;
};

}  // namespace ih
