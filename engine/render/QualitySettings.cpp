/*
 * Holds the level table and applies a level's values to the static settings. Shadows change at
 * once, while multisampling can be deferred. The version counter moves only when the sample count
 * really changes, so targets are not rebuilt needlessly.
 */
#include "engine/render/QualitySettings.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_ENUM(ShadowQuality, {{"Disable", 0}, {"HardOnly", 1}, {"All", 2}});

namespace {
struct Level {
  int antiAliasing;
  ShadowQuality shadows;
};
// The index is the level number, so entries must keep the order of names().
constexpr Level kLevels[] = {{0, ShadowQuality::Disable}, {4, ShadowQuality::All}};
constexpr int kLevelCount = static_cast<int>(std::size(kLevels));
}  // namespace

const std::vector<std::string>& QualitySettings::names() {
  static const std::vector<std::string> n = {"Low", "High"};
  return n;
}

void QualitySettings::SetQualityLevel(int level, bool applyExpensiveChanges) {
  if (level < 0 || level >= kLevelCount) {
    Log::Warning(Str("Quality level ", level, " does not exist; using ", level < 0 ? 0 : kLevelCount - 1));
    level = level < 0 ? 0 : kLevelCount - 1;
  }
  level_ = level;
  shadows = kLevels[level].shadows;
  // Going from level 1 to 0 without the flag keeps 4 samples; a later call with it compares again
  // and applies 0.
  if (applyExpensiveChanges && antiAliasing_ != kLevels[level].antiAliasing) {
    antiAliasing_ = kLevels[level].antiAliasing;
    ++aaVersion_;
  }
}

void QualitySettings::ResetToDefaults() {
  level_ = 1;
  shadows = kLevels[1].shadows;
  shadowDistance = 50.f;
  particleDetail = 1.f;
  if (antiAliasing_ != kLevels[1].antiAliasing) {
    antiAliasing_ = kLevels[1].antiAliasing;
    ++aaVersion_;
  }
}

}  // namespace ih
