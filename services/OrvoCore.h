#pragma once
// The service layer's root: one component that survives every scene load. When created it counts the
// session, gathers the module initializers of the resource folder "Initializers" as its children,
// fills the manager slots (modules or placeholders), starts the modules in dependency order and
// reports session, first-session, A/B-test and retention events. Afterwards it watches network
// reachability and reports session time on pause and quit.
//
// Game code reaches the services through the static accessors, checking the core first:
//   if (OrvoCore::Instance()) OrvoCore::AnalyticsManager()->LogEvent(OrvoAnalyticsEvent{"Level_Started_1"});
//
// Modules may finish from an outside SDK's thread. The waiting map and the finished set have a lock
// each; the map's is re-entrant because a module that finishes inside StartInit starts the next check
// from within the current one. ModuleInitialized may therefore be raised on such a thread too.
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "engine/core/World.h"
#include "engine/device/Network.h"
#include "services/BaseInitializer.h"
#include "services/IAdManager.h"
#include "services/IManager.h"
#include "services/OrvoAppConfiguration.h"
#include "services/ServiceClock.h"

namespace ih {

class OrvoCore : public Behaviour {
 public:
  static OrvoCore* Instance();
  static const OrvoAppConfiguration* Configuration();
  static IUIManager* UIManager();
  static IAnalyticsManager* AnalyticsManager();
  static IAdManager* AdManager();
  static IConsentManager* ConsentManager();
  static IRemoteConfigManager* RemoteConfigManager();

  // The saved count and time read as 0 and up; a stored value below that is corrected with a warning.
  int SessionCount() const;
  float CurrentSessionTime() const;  // seconds since the session (or the last resume) began
  float SavedSessionTime() const;
  void set_SavedSessionTime(float seconds);
  float TotalPlayTime() const;
  bool IsFirstSession() const { return _isFirstSession; }
  bool IsModuleFinalized(OrvoModuleKey key) const;
  ServiceEvent<OrvoModuleKey>& ModuleInitialized() { return _moduleInitialized; }
  ServiceEvent<NetworkReachability>& NetworkReachabilityChanged() { return _networkReachabilityChanged; }

  static constexpr std::array<int, 4> retentionDaysToReport{0, 1, 3, 7};

  static constexpr const char* kSessionCountKey = "orvo-sdk-session-count";
  static constexpr const char* kSessionTimeKey = "orvo-sdk-session-time";
  static constexpr const char* kFirstLoginKey = "orvo-first-login";
  static constexpr const char* kInitializersFolder = "Initializers";
  static constexpr float kConnectionCheckInterval = 3.f;
  static std::string RetentionKey(int day);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationQuit() override;

 private:
  void GatherInitializers();
  void PopulateManagers();
  void CheckAndTriggerInitializers();
  void OnModuleFinalized(BaseInitializer* module);
  void ReportFirstSession();
  void ReportABTest();
  void ReportRetention();
  int LoginDay() const;
  void CheckConnection();
  Routine ConnectionCheckCR();
  void ReportSessionTime(const char* eventId);
  void LogEvent(const char* eventId, std::optional<OrvoEventParameters> parameters = std::nullopt);

  static std::atomic<OrvoCore*> _instance;

  ServiceEvent<OrvoModuleKey> _moduleInitialized;
  ServiceEvent<NetworkReachability> _networkReachabilityChanged;

  // Both in the order the modules were gathered; written only while gathering.
  std::vector<std::pair<OrvoModuleKey, BaseInitializer*>> _activeInitializers;
  std::vector<std::pair<OrvoModuleKey, std::vector<OrvoModuleKey>>> _initializationMap;
  std::set<OrvoModuleKey> _finalizedInitializers;
  mutable std::recursive_mutex _mapLock;
  mutable std::mutex _setLock;

  std::vector<IManager*> _activeManagers;
  const OrvoAppConfiguration* _appConfiguration = nullptr;
  ServiceClock::TimePoint _sessionStartTime{};
  bool _isFirstSession = false;
  NetworkReachability _reachability = NetworkReachability::ViaLocalArea;

  IUIManager* _uiManager = nullptr;
  IAnalyticsManager* _analyticsManager = nullptr;
  IAdManager* _adManager = nullptr;
  IConsentManager* _consentManager = nullptr;
  IRemoteConfigManager* _remoteConfigManager = nullptr;
  std::vector<std::unique_ptr<IManager>> _placeholders;  // the slots no module fills
  ServiceEvent<>::Id _firstSessionHandler = 0;
};

}  // namespace ih
