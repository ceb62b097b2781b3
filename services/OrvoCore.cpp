/*
 * Owns the service layer's start-up and the session bookkeeping. Awake claims the single instance,
 * creates the modules from the resource folder, fills the manager slots from them or from
 * placeholders, and then starts each module whose dependencies are done. A finishing module comes
 * back through OnModuleFinalized, which strikes its key from the waiting lists and runs another
 * start-up pass, possibly on an SDK's thread. Session, retention and connection reports go out
 * through the analytics slot, so they have to come after the slots are filled.
 */
#include "services/OrvoCore.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <climits>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/PrefsRange.h"
#include "engine/reflect/Instantiate.h"
#include "services/DummyManagers.h"
#include "services/ServiceText.h"

namespace ih {

IH_COMPONENT(OrvoCore, Behaviour) {}

std::atomic<OrvoCore*> OrvoCore::_instance{nullptr};

// ---- static accessors ---------------------------------------------------------------------------------

OrvoCore* OrvoCore::Instance() { return _instance; }
const OrvoAppConfiguration* OrvoCore::Configuration() {
  // The slot is read once into a local, so the null test and the use see the same pointer even if
  // OnDestroy clears the slot in between. The other accessors do the same.
  OrvoCore* c = _instance;
  return c ? c->_appConfiguration : nullptr;
}
IUIManager* OrvoCore::UIManager() {
  OrvoCore* c = _instance;
  return c ? c->_uiManager : nullptr;
}
IAnalyticsManager* OrvoCore::AnalyticsManager() {
  OrvoCore* c = _instance;
  return c ? c->_analyticsManager : nullptr;
}
IAdManager* OrvoCore::AdManager() {
  OrvoCore* c = _instance;
  return c ? c->_adManager : nullptr;
}
// Unlike the other managers this can be null while a core exists, because consent gets no
// placeholder; callers have to test it.
IConsentManager* OrvoCore::ConsentManager() {
  OrvoCore* c = _instance;
  return c ? c->_consentManager : nullptr;
}
IRemoteConfigManager* OrvoCore::RemoteConfigManager() {
  OrvoCore* c = _instance;
  return c ? c->_remoteConfigManager : nullptr;
}

// ---- session values -----------------------------------------------------------------------------------

int OrvoCore::SessionCount() const { return PrefsRange::GetInt(kSessionCountKey, 0, 0, INT_MAX); }

float OrvoCore::CurrentSessionTime() const {
  // In double first: a float count of nanoseconds would be off in the sixth digit.
  return static_cast<float>(std::chrono::duration<double>(ServiceClock::Now() - _sessionStartTime).count());
}

float OrvoCore::SavedSessionTime() const { return PrefsRange::GetFloat(kSessionTimeKey, 0.f, 0.f, FLT_MAX); }
void OrvoCore::set_SavedSessionTime(float seconds) { Prefs::SetFloat(kSessionTimeKey, seconds); }
float OrvoCore::TotalPlayTime() const { return SavedSessionTime() + CurrentSessionTime(); }

// May be asked while another thread is finishing a module, hence the lock. It is not _mapLock, so
// a caller is not held up by a running start-up pass.
bool OrvoCore::IsModuleFinalized(OrvoModuleKey key) const {
  std::lock_guard lock(_setLock);
  return _finalizedInitializers.count(key) > 0;
}

// Day 7 gives "orvo-retention-d7-reported".
std::string OrvoCore::RetentionKey(int day) { return Str("orvo-retention-d", day, "-reported"); }

void OrvoCore::LogEvent(const char* eventId, std::optional<OrvoEventParameters> parameters) {
  if (_analyticsManager) _analyticsManager->LogEvent(OrvoAnalyticsEvent{eventId, 0.f, std::move(parameters)});
}

// ---- creation -----------------------------------------------------------------------------------------

void OrvoCore::Awake() {
  OrvoCore* expected = nullptr;
  // On failure the exchange writes the current holder into expected. Another core there means this
  // one is a duplicate and is destroyed; finding itself means Awake ran again, and the work below
  // must not be repeated.
  if (!_instance.compare_exchange_strong(expected, this)) {
    if (expected != this) Destroy(this);
    return;
  }
  DontDestroyOnLoad(&gameObject());

  _sessionStartTime = ServiceClock::Now();
  int count = SessionCount();
  // Tested before the increment: a stored 0 makes this the first session and 1 is what gets saved.
  // The addition saturates, so a count at INT_MAX stays there instead of overflowing.
  if (count == 0) _isFirstSession = true;
  count = Mathf::SaturatingAdd(count, 1);
  Prefs::SetInt(kSessionCountKey, count);

  _appConfiguration = Resources::Load<OrvoAppConfiguration>(OrvoAppConfiguration::kResourcePath);
  if (!_appConfiguration)
    Log::Error(
        "[ORVO][CORE] No app configuration is found in the project. Please create one under the path "
        "\"Resources/OrvoConfigs\" with the default name.");

  // The order matters: the slots are searched among the children GatherInitializers creates, and
  // the managers are initialised before any module starts.
  GatherInitializers();
  PopulateManagers();
  for (IManager* m : _activeManagers) m->Initialize();
  CheckAndTriggerInitializers();

  // The first login date is written before ReportRetention below reads it, and a date already
  // stored is kept.
  if (_isFirstSession) {
    ReportFirstSession();
    if (!Prefs::HasKey(kFirstLoginKey))
      Prefs::SetString(kFirstLoginKey, std::to_string(ServiceClock::ToUtcBinary(ServiceClock::Now())));
  }

  // With the placeholder in the slot the event never comes, so no A/B report is sent.
  if (_remoteConfigManager->IsInitalized())
    ReportABTest();
  else
    _remoteConfigManager->Initialized().Add([this] { ReportABTest(); });

  LogEvent("NewSession", OrvoEventParameters{{"sessionCount", std::to_string(count)},
                                             {"sessionTime", ServiceText::DeviceNumber(TotalPlayTime())}});
  ReportRetention();
}

void OrvoCore::GatherInitializers() {
  for (BaseInitializer* model : Resources::LoadAll<BaseInitializer>(kInitializersFolder)) {
    const TypeInfo* type = TypeOfObject(model);
    Log::Info(Str("[CORE] Found initializer: ", model->gameObject().name(), " (", type ? type->name : "?", ")"));
    OrvoModuleKey key = model->ModuleKey();
    bool taken = false;
    for (auto& [k, m] : _activeInitializers) taken = taken || k == key;
    // Keys have to be unique, because dependencies and the finished set are looked up by key
    // alone. The first model found keeps the key.
    if (taken) {
      Log::Error(Str("[ORVO][CORE] Initializer ", model->gameObject().name(), " uses the module key ",
                     OrvoModuleKeyName(key), ", which another initializer already has; it is left out."));
      continue;
    }
    BaseInitializer* module = Instantiate(*model, &transform());
    if (!module) continue;  // refused: the initializer would copy itself again (logged)
    // These two lists run in parallel: index i means the same module in both, which
    // CheckAndTriggerInitializers relies on. A refused module is therefore added to neither.
    _activeInitializers.emplace_back(key, module);
    _initializationMap.emplace_back(key, module->ModuleDependencies());
  }
}

void OrvoCore::PopulateManagers() {
  auto fill = [this](auto*& slot, auto makePlaceholder) {
    using Interface = std::remove_pointer_t<std::remove_reference_t<decltype(slot)>>;
    // The interface is deduced from the slot's own type, so one lambda serves each of the slots.
    slot = gameObject().GetComponentInChildren<Interface>();
    if (!slot) {
      auto placeholder = makePlaceholder();
      slot = placeholder.get();
      // The slot keeps a plain pointer while _placeholders owns the object; moving the unique_ptr
      // does not move the object itself.
      _placeholders.push_back(std::move(placeholder));
    }
    _activeManagers.push_back(slot);
  };
  fill(_uiManager, [] { return std::make_unique<DummyUIManager>(); });
  fill(_analyticsManager, [] { return std::make_unique<DummyAnalyticsManager>(); });
  fill(_adManager, [] { return std::make_unique<DummyAdManager>(); });
  // Consent has no placeholder: the flow decides what the attribution modules may do.
  _consentManager = gameObject().GetComponentInChildren<IConsentManager>();
  if (_consentManager)
    _activeManagers.push_back(_consentManager);
  else
    Log::Error("[ORVO][CORE] No consent module is found among the initializers; attribution will not start.");
  fill(_remoteConfigManager, [] { return std::make_unique<DummyRemoteConfigManager>(); });
}

// ---- module start-up ----------------------------------------------------------------------------------

void OrvoCore::CheckAndTriggerInitializers() {
  // A module may finish inside StartInit, which leads back here through OnModuleFinalized on the
  // same thread, so this lock must be one a thread can take again. A module that depends on a key
  // no module has stays in the waiting state for good.
  std::lock_guard lock(_mapLock);
  // By index: a nested pass (a module finishing inside StartInit) edits the waiting lists meanwhile.
  for (size_t i = 0; i < _initializationMap.size(); ++i) {
    OrvoModuleKey key = _initializationMap[i].first;
    size_t waiting = _initializationMap[i].second.size();
    if (waiting != 0) {
      Log::Info(Str("[ORVO] Skipping module initialization ", OrvoModuleKeyName(key), ". It has ", waiting,
                    " more dependencies to be initialized."));
      continue;
    }
    BaseInitializer* module = _activeInitializers[i].second;
    // An empty waiting list also describes modules started in an earlier or nested pass; the
    // status keeps them from being subscribed to and started twice.
    if (module->Status() != InitStatus::NotStarted) continue;
    Log::Info(Str("[ORVO] Starting initialization for ", OrvoModuleKeyName(key)));
    // Add returns the id only after the handler is built, so the two share it through a pointer.
    // Subscribing comes before StartInit, or a module that finishes at once would go unnoticed.
    auto id = std::make_shared<ServiceEvent<BaseInitializer*>::Id>(0);
    *id = module->ModuleInitialized().Add([this, id](BaseInitializer* m) {
      m->ModuleInitialized().Remove(*id);
      OnModuleFinalized(m);
    });
    module->StartInit();
  }
}

void OrvoCore::OnModuleFinalized(BaseInitializer* module) {
  OrvoModuleKey key = module->ModuleKey();
  Log::Info(Str("[ORVO] Finalized initialization for ", OrvoModuleKeyName(key)));
  size_t finished;
  {
    // The key goes in before the event is raised, so a listener asking IsModuleFinalized gets
    // true. The lock is released first because that call takes it too.
    std::lock_guard lock(_setLock);
    _finalizedInitializers.insert(key);
  }
  _moduleInitialized.Invoke(key);

  std::lock_guard lock(_mapLock);
  for (auto& [k, waiting] : _initializationMap) std::erase(waiting, key);
  {
    std::lock_guard setLock(_setLock);
    finished = _finalizedInitializers.size();
  }
  // Keys are unique in both collections, so equal sizes mean no module is left to start.
  if (finished == _initializationMap.size())
    Log::Info(Str("[ORVO] All modules are initialized. Module Count: ", finished));
  else
    CheckAndTriggerInitializers();
}

// ---- session reports ----------------------------------------------------------------------------------

void OrvoCore::ReportFirstSession() {
  if (_remoteConfigManager->IsInitalized()) {
    LogEvent("FirstSession");
    return;
  }
  // The handler removes itself, so a second Initialized event would not report the first session
  // again.
  _firstSessionHandler = _remoteConfigManager->Initialized().Add([this] {
    _remoteConfigManager->Initialized().Remove(_firstSessionHandler);
    LogEvent("FirstSession");
  });
}

void OrvoCore::ReportABTest() {
  std::string name = _remoteConfigManager->GetString(OrvoRemoteKeys::FIRName, "");
  std::string variant = _remoteConfigManager->GetString(OrvoRemoteKeys::FIRVariant, "");
  // An empty name means no test is assigned, and nothing is sent.
  if (name.empty()) return;
  LogEvent("abtest_start", OrvoEventParameters{{"abtest_name", name}, {"abtest_variant", variant}});
}

int OrvoCore::LoginDay() const {
  std::string stored = Prefs::GetString(kFirstLoginKey);
  int64_t binary = 0;
  auto [end, ec] = std::from_chars(stored.data(), stored.data() + stored.size(), binary);
  std::optional<int64_t> firstDay;
  // The whole string has to be a number: "12x" stops early and is rejected. A failure gives day 0,
  // the same as a first login today.
  if (ec == std::errc() && end == stored.data() + stored.size() && !stored.empty())
    firstDay = ServiceClock::UtcDayOfBinary(binary);
  if (!firstDay) {
    Log::Info("[Orvo][Core] Can not parse the first login date: " + stored);
    return 0;
  }
  // Whole UTC days are subtracted, not hours: a login at 23:50 and the next at 00:10 are one day
  // apart.
  return static_cast<int>(ServiceClock::UtcDayOf(ServiceClock::Now()) - *firstDay);
}

void OrvoCore::ReportRetention() {
  int day = LoginDay();
  Log::Info(Str("[Orvo][Core] Login at d", day));
  for (int reported : retentionDaysToReport) {
    // Only an exact match counts. With 7 in the list, a player who returns on day 8 gets no day 7
    // report. The stored key stops a second launch on the same day from repeating the event.
    if (reported != day) continue;
    std::string key = RetentionKey(day);
    if (Prefs::HasKey(key)) continue;
    Log::Info(Str("[Orvo][Core] Reporting d", day, " retention"));
    LogEvent(Str("retention_", day).c_str());
    Prefs::SetInt(key, 1);
  }
}

// ---- reachability -------------------------------------------------------------------------------------

void OrvoCore::Start() {
  if (_instance != this) return;
  StartCoroutine(ConnectionCheckCR());
}

Routine OrvoCore::ConnectionCheckCR() {
  // Local area is the assumed starting point, so the first check raises the change event only if
  // the device is on something else.
  _reachability = NetworkReachability::ViaLocalArea;
  CheckConnection();
  Log::Info(Str("[INTERNET] Network reachability: ", ServiceText::Reachability(_reachability)));
  for (;;) {
    co_await Wait::Realtime(kConnectionCheckInterval);
    CheckConnection();
  }
}

void OrvoCore::CheckConnection() {
  NetworkReachability now = Network::reachability();
  if (now == _reachability) return;
  Log::Info(Str("[INTERNET] Network reachability changed from ", ServiceText::Reachability(_reachability), " to ",
                ServiceText::Reachability(now)));
  // Stored before the event is raised, so a listener that leads back into CheckConnection does not
  // raise the same change again.
  _reachability = now;
  _networkReachabilityChanged.Invoke(now);
}

// ---- application events -------------------------------------------------------------------------------

void OrvoCore::ReportSessionTime(const char* eventId) {
  float current = CurrentSessionTime();
  // Held below infinity, which would read back as out of range.
  float saved = std::min(SavedSessionTime() + current, Mathf::MaxValue);
  set_SavedSessionTime(saved);
  LogEvent(eventId, OrvoEventParameters{{"sessionCount", std::to_string(SessionCount())},
                                        {"sessionTime", ServiceText::Invariant(current)},
                                        {"time", ServiceText::Invariant(saved + current)}});
}

void OrvoCore::OnApplicationPause(bool paused) {
  if (_instance != this) return;
  if (paused) {
    ReportSessionTime("SessionTime");
  } else {
    // Pausing has already added the elapsed time to the saved total. Restarting the clock keeps
    // that stretch from being counted again and leaves out the time spent paused: 300 s saved plus
    // 60 s played gives 360, and the count goes on from there.
    _sessionStartTime = ServiceClock::Now();
    CheckConnection();
  }
}

void OrvoCore::OnApplicationFocus(bool focused) {
  if (_instance != this) return;
  if (focused) CheckConnection();
}

void OrvoCore::OnApplicationQuit() {
  if (_instance != this) return;
  ReportSessionTime("SessionTimeQuit");
}

void OrvoCore::OnDestroy() {
  // The exchange clears the slot only if this object holds it, so destroying a duplicate leaves
  // the live core in place.
  OrvoCore* self = this;
  _instance.compare_exchange_strong(self, nullptr);
}

}  // namespace ih
