/*
 * Forwards analytics events to the Facebook SDK, holding back those that arrive too early.
 * Initialize starts a coroutine that waits for the SDK, announces readiness and feeds the held
 * events through LogEvent again.
 */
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
  if (!FacebookSdk::IsInitialized()) {
    _eventCache.push_back(std::move(e));
    return;
  }
  // Stays empty when the event carries no parameters, which keeps that case distinct from an empty
  // set.
  std::optional<FacebookParameters> parameters;
  if (e.Parameters) {
    parameters.emplace();
    for (const auto& [name, value] : *e.Parameters) (*parameters)[name] = value;
  }
  FacebookSdk::LogAppEvent(e.EventId, e.Value, parameters);
}

}  // namespace ih
