/*
 * Runs the start-up state machine shared by the service modules and turns module keys into text.
 * StartInit claims the module and hands over to its InitStep; FinalizeInit, called from that step
 * or from a later callback, marks the end and tells the listeners.
 */
#include "services/BaseInitializer.h"

#include <string>

#include "engine/reflect/TypeRegistry.h"

namespace ih {

// The names and numbers repeat the enum in the header, gap at 5 included, so a new key must be
// added to the enum, to this table and to the switch below.
IH_ENUM(OrvoModuleKey, {{"Custom", 0},
                        {"AdManager", 1},
                        {"AnalyticsManager", 2},
                        {"ConsentInitializer", 3},
                        {"RemoteConfigManager", 4},
                        {"FirebaseWrapper", 6},
                        {"AppsFlyerWrapper", 7},
                        {"FacebookWrapper", 8},
                        {"GameAnalyticsWrapper", 9}});

IH_COMPONENT(BaseInitializer, Behaviour) {}

std::string OrvoModuleKeyName(OrvoModuleKey key) {
  switch (key) {
    case OrvoModuleKey::Custom: return "Custom";
    case OrvoModuleKey::AdManager: return "AdManager";
    case OrvoModuleKey::AnalyticsManager: return "AnalyticsManager";
    case OrvoModuleKey::ConsentInitializer: return "ConsentInitializer";
    case OrvoModuleKey::RemoteConfigManager: return "RemoteConfigManager";
    case OrvoModuleKey::FirebaseWrapper: return "FirebaseWrapper";
    case OrvoModuleKey::AppsFlyerWrapper: return "AppsFlyerWrapper";
    case OrvoModuleKey::FacebookWrapper: return "FacebookWrapper";
    case OrvoModuleKey::GameAnalyticsWrapper: return "GameAnalyticsWrapper";
  }
  // Reached only by a value without a case, for example 5, which gives "5".
  return std::to_string(static_cast<int>(key));
}

bool BaseInitializer::StartInit() {
  InitStatus expected = InitStatus::NotStarted;
  // The compare-exchange lets one caller through even when two threads race; a Pending or Finished
  // module fails it. Pending is in place before InitStep runs, so a step that finishes at once is
  // not overwritten afterwards.
  if (!status_.compare_exchange_strong(expected, InitStatus::Pending)) return false;
  InitStep();
  return true;
}

void BaseInitializer::FinalizeInit() {
  // Stored before the event is raised, so a listener that asks Finalized() already gets true.
  status_ = InitStatus::Finished;
  moduleInitialized_.Invoke(this);
}

}  // namespace ih
