#pragma once
// Sends every event to Firebase Analytics once the Firebase module has finished (whether or not
// Firebase itself came up), with '-' in names turned into '_'. Also keeps the "test_user" and
// "network_status" user properties.
#include <vector>

#include "services/BaseAnalyticsProvider.h"

namespace ih {

class FirebaseAnalyticsProvider : public BaseAnalyticsProvider {
 public:
  void Initialize() override;
  bool IsInitCompleted() const override { return _isInitalized; }
  void LogEvent(OrvoAnalyticsEvent e) override;
  void OnDestroy() override;

  size_t cachedEventCount() const { return _eventCache.size(); }
  static std::string FirebaseName(std::string name);

 private:
  Routine ReadinessCR();

  std::vector<OrvoAnalyticsEvent> _eventCache;
  bool _isInitalized = false;
  uint64_t _reachabilityHandler = 0;
};

}  // namespace ih
