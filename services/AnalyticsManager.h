#pragma once
// The analytics module and manager: instantiates the providers of the resource folder
// "AnalyticsProviders" and hands every event to each of them, in order.
#include <atomic>
#include <vector>

#include "services/BaseAnalyticsProvider.h"
#include "services/BaseInitializer.h"
#include "services/IManager.h"

namespace ih {

class AnalyticsManager : public BaseInitializer, public IAnalyticsManager {
 public:
  OrvoModuleKey ModuleKey() const override { return OrvoModuleKey::AnalyticsManager; }

  ServiceEvent<>& Initialized() override { return _initialized; }
  void Initialize() override;
  void Dispose() override {}
  bool IsInitalized() const override { return _isInitialized; }
  void LogEvent(OrvoAnalyticsEvent e) override;

  const std::vector<Ref<BaseAnalyticsProvider>>& providers() const { return _providers; }

  static constexpr const char* kProvidersFolder = "AnalyticsProviders";

 protected:
  void InitStep() override { FinalizeInit(); }

 private:
  ServiceEvent<> _initialized;
  std::vector<Ref<BaseAnalyticsProvider>> _providers;
  std::atomic<bool> _isInitialized{false};
};

}  // namespace ih
