#pragma once
// Haptic feedback behind one global on/off switch. The desktop has no actuator: it counts each
// kind (tests read the counts) and logs what was played as one summary line ("Haptics: LightTap x12,
// Failure x1") at most once a second of real time, when a scene goes and when the world ends. A line
// per pulse would be sixty a second on a paying money pad, and would allocate in every such frame.
#include <array>
#include <optional>
#include <string_view>

namespace ih {

enum class HapticKind { LightTap, Success, Warning, Failure, Selection, Heavy, Medium, Soft, Rigid };
inline constexpr int kHapticKindCount = 9;

const char* HapticKindName(HapticKind k);
std::optional<HapticKind> HapticKindFromName(std::string_view name);

class Haptics {
 public:
  static void SetEnabled(bool on) { enabled_ = on; }
  static bool enabled() { return enabled_; }

  static void LightTap() { Play(HapticKind::LightTap); }
  static void Pattern(HapticKind kind) { Play(kind); }
  // By name ("Success", "Heavy"...); an unknown name is a warning and plays nothing.
  static bool Pattern(std::string_view name);

  // How often each kind played since the last reset; nothing counts while disabled.
  static int count(HapticKind kind) { return counts_[static_cast<size_t>(kind)]; }
  static int totalCount();
  static void ResetCounts() {
    counts_.fill(0);
    unreported_.fill(0);
  }

  // Logs the pulses played since the last summary, if any, in one line formatted into a fixed buffer
  // (no allocation unless a log sink copies the line). The frame loop calls it; tests may too.
  static void Report();
  static bool hasUnreported();

 private:
  static void Play(HapticKind kind);
  static inline bool enabled_ = true;
  static inline std::array<int, kHapticKindCount> counts_{};
  static inline std::array<int, kHapticKindCount> unreported_{};
};

}  // namespace ih
