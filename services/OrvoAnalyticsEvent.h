#pragma once
// One analytics event, as game code and the service layer hand it to the analytics manager:
//   OrvoCore::AnalyticsManager()->LogEvent(OrvoAnalyticsEvent{"Level_Started_" + std::to_string(n)});
// A value record: copied whenever it is passed on or cached.
#include <map>
#include <optional>
#include <string>

namespace ih {

using OrvoEventParameters = std::map<std::string, std::string>;

struct OrvoAnalyticsEvent {
  std::string EventId;
  float Value = 0;  // a number to sum
  std::optional<OrvoEventParameters> Parameters = std::nullopt;
};

}  // namespace ih
