#pragma once
// A module of the service layer. The core starts each one once its dependencies have finished; the
// module does its own start-up in InitStep and reports the end, now or later, with FinalizeInit. An
// outside SDK may call back from a thread of its own, so the status is atomic.
#include <atomic>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "services/ServiceEvent.h"

namespace ih {

enum class OrvoModuleKey {
  Custom = 0,
  AdManager = 1,
  AnalyticsManager = 2,
  ConsentInitializer = 3,
  RemoteConfigManager = 4,
  // 5 is used by no module of this game
  FirebaseWrapper = 6,
  AppsFlyerWrapper = 7,
  FacebookWrapper = 8,
  GameAnalyticsWrapper = 9,
};
// The key's name; an unnamed value prints as its number.
std::string OrvoModuleKeyName(OrvoModuleKey key);

enum class InitStatus { NotStarted = 0, Pending = 1, Finished = 2 };

class BaseInitializer;
using ModuleInitialization = std::function<void(BaseInitializer*)>;

class BaseInitializer : public Behaviour {
 public:
  InitStatus Status() const { return status_; }
  bool Finalized() const { return status_ == InitStatus::Finished; }
  ServiceEvent<BaseInitializer*>& ModuleInitialized() { return moduleInitialized_; }

  virtual OrvoModuleKey ModuleKey() const = 0;
  virtual std::vector<OrvoModuleKey> ModuleDependencies() const { return {}; }

  // False when the module was started before; otherwise Pending, InitStep, true.
  bool StartInit();

 protected:
  virtual void InitStep() = 0;
  // Finished, then ModuleInitialized(this). Any thread.
  void FinalizeInit();

 private:
  std::atomic<InitStatus> status_{InitStatus::NotStarted};
  ServiceEvent<BaseInitializer*> moduleInitialized_;
};

}  // namespace ih
