/*
 * Supplies the current time from a replaceable source and converts it to tick counts and day
 * numbers. Stored and live times pass through the same day division, so their difference is whole
 * days.
 */
#include "services/ServiceClock.h"

#include <mutex>

namespace ih {

namespace {
std::mutex& SourceMutex() {
  static std::mutex m;
  return m;
}
std::function<ServiceClock::TimePoint()>& Source() {
  static std::function<ServiceClock::TimePoint()> s;
  return s;
}
}  // namespace

ServiceClock::TimePoint ServiceClock::Now() {
  std::lock_guard lock(SourceMutex());
  // The source runs under the lock, so it must not call Now or SetSource itself.
  return Source() ? Source()() : std::chrono::system_clock::now();
}

void ServiceClock::SetSource(std::function<TimePoint()> source) {
  std::lock_guard lock(SourceMutex());
  Source() = std::move(source);
}

int64_t ServiceClock::ToUtcBinary(TimePoint t) {
  using Ticks = std::chrono::duration<int64_t, std::ratio<1, kTicksPerSecond>>;
  int64_t sinceEpoch = std::chrono::floor<Ticks>(t.time_since_epoch()).count();
  return (kUnixEpochTicks + sinceEpoch) | kUtcMarker;
}

std::optional<int64_t> ServiceClock::UtcDayOfBinary(int64_t binary) {
  // Keeps the low 62 bits, dropping the UTC marker and the sign.
  int64_t ticks = binary & (kUtcMarker - 1);
  if (ticks > kMaxTicks) return std::nullopt;
  return ticks / kTicksPerDay;
}

int64_t ServiceClock::UtcDayOf(TimePoint t) {
  // 1970-01-01 comes out as day 719162.
  return (ToUtcBinary(t) & (kUtcMarker - 1)) / kTicksPerDay;
}

std::tm ServiceClock::Local(TimePoint t) {
  std::time_t s = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(t));
  std::tm out{};
  localtime_r(&s, &out);
  return out;
}

}  // namespace ih
