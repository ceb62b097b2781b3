#pragma once
// Sends to Adjust only the events its attribution table maps, as bare tokens, once the Adjust module
// has finished. Events without a mapping are dropped for Adjust alone, and never cached.
#include <string>
#include <unordered_map>
#include <vector>

#include "services/AdjustAttribConfiguration.h"
#include "services/BaseAnalyticsProvider.h"

namespace ih {

class AdjustAnalyticsProvider : public BaseAnalyticsProvider {
 public:
  void Initialize() override;
  bool IsInitCompleted() const override { return _isInitialized; }
  void LogEvent(OrvoAnalyticsEvent e) override;

  size_t cachedEventCount() const { return _eventCache.size(); }

 private:
  Routine ReadinessCR();

  const AdjustAttribConfiguration* _attribConfiguration = nullptr;
  std::unordered_map<std::string, std::string> _adjustEventMap;
  std::vector<OrvoAnalyticsEvent> _eventCache;
  bool _isInitialized = false;
};

}  // namespace ih
