/*
 * Creates the analytics providers from prefabs and passes events on to them. InitStep finalizes
 * the module at once; the providers exist only after Initialize, which raises Initialized at its
 * end, and an event logged before that reaches none.
 */
#include "services/AnalyticsManager.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/reflect/Instantiate.h"

namespace ih {

IH_COMPONENT(AnalyticsManager, BaseInitializer) {}
IH_COMPONENT(BaseAnalyticsProvider, Behaviour) {}

void AnalyticsManager::Initialize() {
  Log::Info("Actual Analytics Manager initialized.");
  for (BaseAnalyticsProvider* model : Resources::LoadAll<BaseAnalyticsProvider>(kProvidersFolder)) {
    const TypeInfo* type = TypeOfObject(model);
    Log::Info(Str("[ANALYTICS] Found analytics provider: ", model->gameObject().name(), " (", type ? type->name : "?", ")"));
    _providers.emplace_back(Instantiate(*model, &transform()));
  }
  // A separate loop, so that all providers exist before the first one is initialized.
  for (auto& p : _providers)
    if (p) p->Initialize();
  _isInitialized = true;
  _initialized.Invoke();
}

void AnalyticsManager::LogEvent(OrvoAnalyticsEvent e) {
  for (auto& p : _providers) {
    if (!p) continue;
    Log::Info("Sending " + e.EventId + " to the provider " + p->gameObject().name());
    // Passed as a copy, not moved: each provider may move its own event into a cache, and the next
    // one still needs the original.
    p->LogEvent(e);
  }
}

}  // namespace ih
