#include "engine/device/Haptics.h"

#include <cstdio>
#include <limits>
#include <numeric>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace ih {

namespace {
constexpr std::array<const char*, kHapticKindCount> kNames = {
    "LightTap", "Success", "Warning", "Failure", "Selection", "Heavy", "Medium", "Soft", "Rigid"};

// Real seconds between two summary lines; pulses in between are added up.
constexpr float kReportInterval = 1.f;

// Reports the pulses of each world: the first pulse after a quiet second at the end of its frame, the
// rest of a burst once a second, and whatever is left when a scene goes or the world ends. Real time,
// so that a paused game still reports.
class HapticsReport : public WorldSystem {
 public:
  explicit HapticsReport(World&) {}
  ~HapticsReport() override { Haptics::Report(); }
  void OnEndOfFrame() override {
    if (!Haptics::hasUnreported() || Time::unscaledTime() - last_ < kReportInterval) return;
    Haptics::Report();
    last_ = Time::unscaledTime();
  }
  void OnSceneUnloading() override { Haptics::Report(); }
  void OnApplicationQuit() override { Haptics::Report(); }

 private:
  float last_ = -std::numeric_limits<float>::infinity();
};
IH_WORLD_SYSTEM(HapticsReport, 950);
}  // namespace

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

bool Haptics::hasUnreported() {
  for (int n : unreported_)
    if (n) return true;
  return false;
}

void Haptics::Report() {
  if (!hasUnreported()) return;
  // "Haptics:" and, per kind, ", " or " ", a name of at most 9 letters, " x" and up to 10 digits.
  char line[16 + kHapticKindCount * 24];
  int at = std::snprintf(line, sizeof line, "Haptics:");
  for (size_t i = 0; i < unreported_.size(); ++i) {
    if (!unreported_[i]) continue;
    at += std::snprintf(line + at, sizeof line - static_cast<size_t>(at), "%s %s x%d", at > 8 ? "," : "", kNames[i],
                        unreported_[i]);
  }
  unreported_.fill(0);
  Log::Info(std::string_view(line, static_cast<size_t>(at)));
}

void Haptics::Play(HapticKind kind) {
  if (!enabled_) return;
  auto i = static_cast<size_t>(kind);
  if (i >= counts_.size()) return;
  ++counts_[i];
  ++unreported_[i];
}

}  // namespace ih
