/*
 * Turns tracking statuses and ad revenue sources into fixed text; the returned literals need no
 * freeing.
 */
#include "services/IManager.h"

#include "services/IAdManager.h"

namespace ih {

const char* ATTResponseStatusName(ATTResponseStatus s) {
  switch (s) {
    case ATTResponseStatus::Authorized: return "Authorized";
    case ATTResponseStatus::DeniedOrRestricted: return "DeniedOrRestricted";
    case ATTResponseStatus::NotDetermined: return "NotDetermined";
    case ATTResponseStatus::Incompatible: return "Incompatible";
    case ATTResponseStatus::Other: return "Other";
  }
  // Catches a number outside the enum, for example 7 cast to the type.
  return "Other";
}

const char* AdRevenueSourceName(AdRevenueSource s) {
  // A value other than AppLovinMAX gives "IronSource", even one outside the enum.
  return s == AdRevenueSource::AppLovinMAX ? "AppLovinMAX" : "IronSource";
}

}  // namespace ih
