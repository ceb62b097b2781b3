/*
 * Translates game event ids to Adjust tokens and holds mapped events back until the attribution
 * module is finalized. Initialize builds the map and starts ReadinessCR, which waits, marks the
 * provider ready and replays the cache through LogEvent.
 */
#include "services/AdjustAnalyticsProvider.h"

#include "engine/core/Log.h"
#include "services/OrvoCore.h"
#include "services/sdk/AdjustSdk.h"

namespace ih {

IH_COMPONENT(AdjustAnalyticsProvider, BaseAnalyticsProvider) {}

void AdjustAnalyticsProvider::Initialize() {
  _eventCache.clear();
  _attribConfiguration = Resources::Load<AdjustAttribConfiguration>(AdjustAttribConfiguration::kResourcePath);
  _adjustEventMap.clear();
  // Without a configuration the map stays empty and LogEvent drops every event. If an id is listed
  // twice, the later token wins.
  if (_attribConfiguration)
    for (const AdjustEventEntry& e : _attribConfiguration->AdjustEvents) _adjustEventMap[e.EventId] = e.AdjustEventToken;
  StartCoroutine(ReadinessCR());
}

Routine AdjustAnalyticsProvider::ReadinessCR() {
  co_await Wait::Until([] {
    OrvoCore* core = OrvoCore::Instance();
    return core && core->IsModuleFinalized(OrvoModuleKey::AppsFlyerWrapper);
  });
  // Must be set before the replay below, or LogEvent would put the events back into the cache.
  _isInitialized = true;
  Initialized().Invoke();
  Log::Info(Str("Adjust is ready. Cached Events: ", _eventCache.size()));
  // The events move to a local list because LogEvent can append to _eventCache, which would
  // invalidate a loop over it.
  std::vector<OrvoAnalyticsEvent> cached = std::move(_eventCache);
  _eventCache.clear();
  for (OrvoAnalyticsEvent& e : cached) LogEvent(std::move(e));
}

void AdjustAnalyticsProvider::LogEvent(OrvoAnalyticsEvent e) {
  auto it = _adjustEventMap.find(e.EventId);
  if (it == _adjustEventMap.end()) {
    Log::Info("[Adjust] Can not find event. Id: " + e.EventId);
    return;
  }
  if (!_isInitialized) {
    _eventCache.push_back(std::move(e));
    return;
  }
  Log::Info("[Adjust] Found event. Id: " + e.EventId + ", token: " + it->second);
  AdjustSdk::TrackEvent(AdjustEvent(it->second));
}

}  // namespace ih
