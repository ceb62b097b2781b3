#pragma once
// An analytics provider: forwards events to one outside SDK, keeping them in memory, in arrival order,
// until that SDK is ready.
#include "engine/core/Component.h"
#include "services/OrvoAnalyticsEvent.h"
#include "services/ServiceEvent.h"

namespace ih {

class IAnalyticsProvider {
 public:
  virtual ~IAnalyticsProvider() = default;
  virtual ServiceEvent<>& Initialized() = 0;
  virtual void Initialize() = 0;
  virtual bool IsInitCompleted() const = 0;
  virtual void LogEvent(OrvoAnalyticsEvent e) = 0;
};

class BaseAnalyticsProvider : public Behaviour, public IAnalyticsProvider {
 public:
  ServiceEvent<>& Initialized() override { return initialized_; }

 private:
  ServiceEvent<> initialized_;
};

}  // namespace ih
