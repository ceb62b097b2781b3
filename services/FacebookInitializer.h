#pragma once
// Initialises the Facebook SDK. Its init-complete callback arrives on the SDK's thread: it activates
// app events, applies consent (now, or when the consent module reports itself initialised) and finishes
// the module from there.
#include <atomic>

#include "services/BaseInitializer.h"
#include "services/IManager.h"

namespace ih {

class FacebookInitializer : public BaseInitializer {
 public:
  OrvoModuleKey ModuleKey() const override { return OrvoModuleKey::FacebookWrapper; }
  void OnDestroy() override;

 protected:
  void InitStep() override;

 private:
  void OnInitComplete();
  void OnHideUnity(bool isGameShown);
  void ApplyConsentOnce();
  void ApplyConsent();

  IConsentManager* _consent = nullptr;  // set before the SDK thread can use it
  std::atomic<bool> _consentApplied{false};
  std::atomic<uint64_t> _consentHandler{0};
};

}  // namespace ih
