#pragma once
// Sends every event to Facebook app events as soon as the Facebook SDK reports itself initialised;
// until then the events wait in memory.
#include <vector>

#include "services/BaseAnalyticsProvider.h"

namespace ih {

class FacebookAnalyticsProvider : public BaseAnalyticsProvider {
 public:
  void Initialize() override;
  bool IsInitCompleted() const override;
  void LogEvent(OrvoAnalyticsEvent e) override;

  size_t cachedEventCount() const { return _eventCache.size(); }

 private:
  Routine ReadinessCR();

  std::vector<OrvoAnalyticsEvent> _eventCache;
  bool _isInitialized = false;
};

}  // namespace ih
