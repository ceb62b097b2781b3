/*
 * Maps haptic kinds to names and back, and sends every request through Play, which counts and logs
 * it.
 */
#include "engine/device/Haptics.h"

#include <numeric>

#include "engine/core/Log.h"

namespace ih {

namespace {
// Indexed by the enum's value, so the order must match HapticKind: Warning is 2.
constexpr std::array<const char*, kHapticKindCount> kNames = {
    "LightTap", "Success", "Warning", "Failure", "Selection", "Heavy", "Medium", "Soft", "Rigid"};
}

const char* HapticKindName(HapticKind k) {
  auto i = static_cast<size_t>(k);
  return i < kNames.size() ? kNames[i] : "Unknown";
}

std::optional<HapticKind> HapticKindFromName(std::string_view name) {
  // The match is exact and case-sensitive: "success" finds nothing.
  for (size_t i = 0; i < kNames.size(); ++i)
    if (name == kNames[i]) return static_cast<HapticKind>(i);
  return std::nullopt;
}

bool Haptics::Pattern(std::string_view name) {
  std::optional<HapticKind> k = HapticKindFromName(name);
  if (!k) {
    Log::Warning(Str("Unknown haptic pattern '", name, "'"));
    return false;
  }
  Play(*k);
  // True means the name was known, even if Play did nothing because haptics are disabled.
  return true;
}

int Haptics::totalCount() { return std::accumulate(counts_.begin(), counts_.end(), 0); }

void Haptics::Play(HapticKind kind) {
  if (!enabled_) return;
  auto i = static_cast<size_t>(kind);
  // Keeps an out-of-range cast from indexing past counts_ and kNames.
  if (i >= counts_.size()) return;
  ++counts_[i];
  Log::Info(Str("Haptic: ", kNames[i]));
}

}  // namespace ih
