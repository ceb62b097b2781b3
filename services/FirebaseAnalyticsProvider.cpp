/*
 * Forwards analytics events to Firebase, holding them until the Firebase module has finished.
 * Initialize starts ReadinessCR, which sets the user properties, opens the gate that LogEvent
 * checks and then replays the held events.
 */
#include "services/FirebaseAnalyticsProvider.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "services/OrvoCore.h"
#include "services/ServiceText.h"
#include "services/sdk/FirebaseSdk.h"

namespace ih {

IH_COMPONENT(FirebaseAnalyticsProvider, BaseAnalyticsProvider) {}

std::string FirebaseAnalyticsProvider::FirebaseName(std::string name) {
  // Works on its own copy, so the caller's string is unchanged: "level-start" becomes
  // "level_start". Other characters are kept.
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

void FirebaseAnalyticsProvider::Initialize() {
  // Events logged before Initialize are discarded.
  _eventCache.clear();
  Log::Info("[PROVIDER] Firebase Init Started");
  StartCoroutine(ReadinessCR());
}

Routine FirebaseAnalyticsProvider::ReadinessCR() {
  co_await Wait::Until([] {
    OrvoCore* core = OrvoCore::Instance();
    // A core that does not exist yet counts as not ready, so the wait simply goes on.
    return core && core->IsModuleFinalized(OrvoModuleKey::FirebaseWrapper);
  });
  const OrvoAppConfiguration* config = OrvoCore::Configuration();
  // A missing configuration is reported as "false", the same as a non-sandbox environment.
  bool sandbox = config && config->Environment == OrvoEnvironment::Sandbox;
  FirebaseSdk::SetUserProperty("test_user", sandbox ? "true" : "false");
  if (OrvoCore* core = OrvoCore::Instance())
    _reachabilityHandler = core->NetworkReachabilityChanged().Add(
        [](NetworkReachability r) { FirebaseSdk::SetUserProperty("network_status", ServiceText::Reachability(r)); });
  // Must be set before the replay below; otherwise LogEvent would put each event straight back
  // into the cache.
  _isInitalized = true;
  Initialized().Invoke();
  Log::Info(Str("Firebase Analytics ready. Cached Events: ", _eventCache.size()));
  // Moved to a local list so the loop does not depend on the member cache.
  std::vector<OrvoAnalyticsEvent> cached = std::move(_eventCache);
  _eventCache.clear();
  for (OrvoAnalyticsEvent& e : cached) LogEvent(std::move(e));
}

void FirebaseAnalyticsProvider::LogEvent(OrvoAnalyticsEvent e) {
  if (!_isInitalized) {
    _eventCache.push_back(std::move(e));
    return;
  }
  std::string name = FirebaseName(e.EventId);
  if (!e.Parameters) {
    FirebaseSdk::LogEvent(name);
    return;
  }
  FirebaseParameters parameters;
  parameters.reserve(e.Parameters->size());
  // Parameter names get the same replacement as the event name; values pass through unchanged. The
  // event's Value field is not sent.
  for (const auto& [key, value] : *e.Parameters) parameters.emplace_back(FirebaseName(key), value);
  FirebaseSdk::LogEvent(name, parameters);
}

void FirebaseAnalyticsProvider::OnDestroy() {
  // Zero means the coroutine never got as far as subscribing.
  if (_reachabilityHandler == 0) return;
  // The core may already be gone at teardown, so it is looked up again rather than kept.
  if (OrvoCore* core = OrvoCore::Instance()) core->NetworkReachabilityChanged().Remove(_reachabilityHandler);
  _reachabilityHandler = 0;
}

}  // namespace ih
