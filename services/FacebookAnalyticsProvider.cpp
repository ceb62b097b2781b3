#include "services/FacebookAnalyticsProvider.h"

#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "services/sdk/FacebookSdk.h"

namespace ih {

IH_COMPONENT(FacebookAnalyticsProvider, BaseAnalyticsProvider) {}

void FacebookAnalyticsProvider::Initialize() {
  // Events logged before Initialize are dropped here.
  _eventCache.clear();
  StartCoroutine(ReadinessCR());
}

bool FacebookAnalyticsProvider::IsInitCompleted() const { return FacebookSdk::IsInitialized(); }

Routine FacebookAnalyticsProvider::ReadinessCR() {
  co_await Wait::Until([] { return FacebookSdk::IsInitialized(); });
  _isInitialized = true;
  Initialized().Invoke();
  Log::Info(Str("Facebook Analytics ready. Cached Events: ", _eventCache.size()));
  // Replays from a local list, so the loop never walks the member that LogEvent may append to. The
  // clear afterwards gives the moved-from vector a definite empty state.
  std::vector<OrvoAnalyticsEvent> cached = std::move(_eventCache);
  _eventCache.clear();
  for (OrvoAnalyticsEvent& e : cached) LogEvent(std::move(e));
}

void FacebookAnalyticsProvider::LogEvent(OrvoAnalyticsEvent e) {
  // Ready once the cache is flushed, not once the SDK says so: the SDK finishes on its own thread, and an
  // event sent in between would overtake the cached ones.
  if (!_isInitialized) {
    _eventCache.push_back(std::move(e));
    return;
  }
  std::optional<FacebookParameters> parameters;
  if (e.Parameters) {
    parameters.emplace();
    for (const auto& [name, value] : *e.Parameters) (*parameters)[name] = value;
  }
  FacebookSdk::LogAppEvent(e.EventId, e.Value, parameters);
}

}  // namespace ih
