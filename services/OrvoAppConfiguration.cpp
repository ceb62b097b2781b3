/*
 * Describes the configuration record to the asset system: the two environment names with their
 * numbers, which match the enum in the header, and six fields, each tied by its text name to a
 * member.
 */
#include "services/OrvoAppConfiguration.h"

namespace ih {

IH_ENUM(OrvoEnvironment, {{"Production", 0}, {"Sandbox", 1}});

IH_ASSET(OrvoAppConfiguration, AssetRecord) {
  t.Field("Environment", &OrvoAppConfiguration::Environment);
  t.Field("IosPrePermissionText", &OrvoAppConfiguration::IosPrePermissionText);
  t.Field("AndroidPrePermissionText", &OrvoAppConfiguration::AndroidPrePermissionText);
  t.Field("ATTPromptText", &OrvoAppConfiguration::ATTPromptText);
  t.Field("ShowPrePermissionPopup", &OrvoAppConfiguration::ShowPrePermissionPopup);
  t.Field("UseConsentFlow", &OrvoAppConfiguration::UseConsentFlow);
}

}  // namespace ih
