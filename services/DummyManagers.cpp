/*
 * Stands in for absent services by writing log lines and by answering ad requests with immediate
 * success, all within the call.
 */
#include "services/DummyManagers.h"

#include "engine/core/Log.h"

namespace ih {

void DummyUIManager::Initialize() { Log::Info("Dummy UI Manager initialized."); }
void DummyUIManager::LevelEnd() { Log::Info("Dummy UI"); }

void DummyAnalyticsManager::Initialize() { Log::Info("Dummy Analytics Manager Initialized."); }

void DummyAnalyticsManager::LogEvent(OrvoAnalyticsEvent e) {
  std::string line = "[Analytics Event]: " + e.EventId;
  // Each value is appended after a colon: id "start" with one parameter level=3 logs "[Analytics
  // Event]: start:3".
  if (e.Parameters)
    for (const auto& [name, value] : *e.Parameters) line += ":" + value;
  Log::Warning(line);
}

void DummyAdManager::Initialize() { Log::Info("Dummy Ad Manager Initialization."); }

void DummyAdManager::ShowRewardedVideo(const std::string& placement, RewardedVideoResult result) {
  // The reward is raised before the close, and the caller's callback runs last.
  RewardedVideoRewarded().Invoke(placement);
  RewardedVideoClosed().Invoke(true);
  // An empty callback is allowed; calling an empty std::function would throw.
  if (result) result(true);
}

void DummyAdManager::ShowInterstitial(const std::string&, InterstitialVideoResult result) {
  InterstitialClosed().Invoke(true);
  if (result) result(true);
}

}  // namespace ih
