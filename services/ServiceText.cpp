/*
 * Writes values in two styles: plain shortest numbers that ignore the locale, and device text that
 * follows one locale picked at first use. Dates are written and read with the same pattern and
 * locale, so a saved date can be parsed later under that locale.
 */
#include "services/ServiceText.h"

#include <charconv>
#include <iomanip>
#include <sstream>

namespace ih {

namespace {
constexpr const char* kDateTimePattern = "%x %X";

std::string FormatWith(const std::locale& loc, const std::tm& t) {
  std::ostringstream os;
  os.imbue(loc);
  os << std::put_time(&t, kDateTimePattern);
  return os.str();
}

std::optional<std::tm> ParseWith(const std::locale& loc, const std::string& text) {
  std::istringstream is(text);
  is.imbue(loc);
  std::tm t{};
  is >> std::get_time(&t, kDateTimePattern);
  if (is.fail()) return std::nullopt;
  is >> std::ws;
  if (!is.eof()) return std::nullopt;  // trailing text: not what this locale writes
  return t;
}

// A named locale whose own date text the standard library cannot read back is no use for a value
// that must be parsed on the next start; such a locale falls back to "C".
std::locale PickLocale() {
  std::locale loc = std::locale::classic();
  try {
    // Throws when the environment names a locale the system does not have.
    loc = std::locale("");
  } catch (const std::exception&) {
    return std::locale::classic();
  }
  std::tm probe{};
  // 27 May 2024, 21:05:09. Day 27 cannot pass for a month, and hour 21 shows whether a 12-hour
  // format loses its afternoon mark and comes back as 9.
  probe.tm_year = 124, probe.tm_mon = 4, probe.tm_mday = 27, probe.tm_hour = 21, probe.tm_min = 5, probe.tm_sec = 9;
  auto back = ParseWith(loc, FormatWith(loc, probe));
  if (!back || back->tm_mday != probe.tm_mday || back->tm_hour != probe.tm_hour) return std::locale::classic();
  return loc;
}

template <typename T>
std::string Shortest(T v) {
  // The shortest form of a double needs at most 24 characters, so the conversion cannot run out of
  // room.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
}  // namespace

const std::locale& ServiceText::DeviceLocale() {
  // Picked once per process; later changes to the environment have no effect.
  static const std::locale loc = PickLocale();
  return loc;
}

std::string ServiceText::Invariant(float v) { return Shortest(v); }
std::string ServiceText::Invariant(double v) { return Shortest(v); }

std::string ServiceText::DeviceNumber(float v) {
  std::string s = Shortest(v);
  char point = std::use_facet<std::numpunct<char>>(DeviceLocale()).decimal_point();
  // 12.5 becomes "12,5" where the separator is a comma.
  for (char& c : s)
    if (c == '.') c = point;
  return s;
}

const char* ServiceText::Bool(bool v) { return v ? "True" : "False"; }

const char* ServiceText::Reachability(NetworkReachability r) {
  switch (r) {
    case NetworkReachability::NotReachable: return "NotReachable";
    case NetworkReachability::ViaCarrier: return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ViaLocalArea: return "ReachableViaLocalAreaNetwork";
  }
  // Reached only by a value outside the enum.
  return "NotReachable";
}

std::string ServiceText::LocalDateTime(const std::tm& local) { return FormatWith(DeviceLocale(), local); }

std::optional<std::tm> ServiceText::ParseLocalDateTime(const std::string& text) {
  return ParseWith(DeviceLocale(), text);
}

}  // namespace ih
