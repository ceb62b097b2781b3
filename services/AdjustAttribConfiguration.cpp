/*
 * Registers the names that connect asset data to the C++ fields of the attribution configuration,
 * its event entries and its log level.
 */
#include "services/AdjustAttribConfiguration.h"

namespace ih {

IH_ENUM(AdjustLogLevel, {{"Verbose", 1}, {"Debug", 2}, {"Info", 3}, {"Warn", 4}, {"Error", 5}, {"Assert", 6}, {"Suppress", 7}});

IH_RECORD(AdjustEventEntry) {
  t.Field("EventId", &AdjustEventEntry::EventId);
  t.Field("AdjustEventToken", &AdjustEventEntry::AdjustEventToken);
}

// A new member needs a line here as well; without one, loading leaves it at the initial value from
// the class, as with Info for LogLevel.
IH_ASSET(AdjustAttribConfiguration, AssetRecord) {
  t.Field("AppToken", &AdjustAttribConfiguration::AppToken);
  t.Field("AdjustEvents", &AdjustAttribConfiguration::AdjustEvents);
  t.Field("SecretId", &AdjustAttribConfiguration::SecretId);
  t.Field("Info1", &AdjustAttribConfiguration::Info1);
  t.Field("Info2", &AdjustAttribConfiguration::Info2);
  t.Field("Info3", &AdjustAttribConfiguration::Info3);
  t.Field("Info4", &AdjustAttribConfiguration::Info4);
  t.Field("LogLevel", &AdjustAttribConfiguration::LogLevel);
  t.Field("BypassAppSecret", &AdjustAttribConfiguration::BypassAppSecret);
}

}  // namespace ih
