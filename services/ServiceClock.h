#pragma once
// The wall clock of the service layer. Sessions and retention read local and UTC time, the consent
// flow the local day of the month; tests replace the source to move the clock.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>

namespace ih {

class ServiceClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  static TimePoint Now();
  // Null goes back to the system clock. Safe while SDK threads read the clock.
  static void SetSource(std::function<TimePoint()> source);

  // The first-login format: 100-ns ticks since 0001-01-01 00:00:00 UTC in the low 62 bits, bit 62
  // set to mark the time as UTC.
  static int64_t ToUtcBinary(TimePoint t);
  // UTC calendar day (days since 0001-01-01) of a stored value; none when its ticks lie outside the
  // years 1 to 9999.
  static std::optional<int64_t> UtcDayOfBinary(int64_t binary);
  static int64_t UtcDayOf(TimePoint t);

  // Calendar fields in the machine's time zone (the TZ environment variable).
  static std::tm Local(TimePoint t);

  static constexpr int64_t kTicksPerSecond = 10'000'000;
  static constexpr int64_t kTicksPerDay = kTicksPerSecond * 86'400;
  static constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;
  static constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
  static constexpr int64_t kUtcMarker = int64_t{1} << 62;
};

}  // namespace ih
