#pragma once
// How the service layer writes numbers, flags and dates into log lines, event parameters and saved keys.
#include <ctime>
#include <locale>
#include <optional>
#include <string>

#include "engine/device/Network.h"

namespace ih {

class ServiceText {
 public:
  // The locale of the environment (LC_ALL, LC_TIME, LANG...), or "C" when that cannot be used.
  static const std::locale& DeviceLocale();

  // Shortest text that reads back as the same float: 0, 1, 12.5, 60.25.
  static std::string Invariant(float v);
  static std::string Invariant(double v);
  // The same with the device locale's decimal separator.
  static std::string DeviceNumber(float v);
  // "True" / "False", as the log lines print flags.
  static const char* Bool(bool v);
  // NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork.
  static const char* Reachability(NetworkReachability r);

  // The device's short date and long time ("%x %X") of a local time, and back. None when the text
  // does not read under the device locale (written under another one, or damaged).
  static std::string LocalDateTime(const std::tm& local);
  static std::optional<std::tm> ParseLocalDateTime(const std::string& text);
};

}  // namespace ih
