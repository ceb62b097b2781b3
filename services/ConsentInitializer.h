#pragma once
// The consent module and manager. At start it decides whether to show the pre-permission popup (at
// most twice per install, never twice on the same day of the month, never again once accepted), waits
// for the answer if it does, and finishes with the consent status the attribution and app-event
// modules read. This desktop build follows the Android flow: no tracking prompt, and the status ends
// as Incompatible whatever the answer.
#include <atomic>

#include "services/BaseInitializer.h"
#include "services/IManager.h"
#include "services/PrePermissionPopup.h"

namespace ih {

class ConsentInitializer : public BaseInitializer, public IConsentManager {
 public:
  // The template the popup is made from.
  Ref<PrePermissionPopup> prePermissionPopup;

  static constexpr float PrePopupOpenDelay = 1.0f;
  static constexpr int PrePopupMaxCount = 2;
  static constexpr float kPopupAnimDuration = 0.25f;
  static constexpr const char* kAcceptedKey = "orvo-prepopup-accepted";
  static constexpr const char* kShowCountKey = "orvo-prepopup-show-count";
  static constexpr const char* kShowDateKey = "orvo-prepopup-show-date";

  OrvoModuleKey ModuleKey() const override { return OrvoModuleKey::ConsentInitializer; }

  ServiceEvent<>& Initialized() override { return _initialized; }
  void Initialize() override {}
  void Dispose() override {}
  bool IsInitalized() const override { return _preInit; }
  ServiceEvent<ATTResponseStatus>& ATTResponse() override { return _attResponse; }
  // Authorized until the module finishes.
  ATTResponseStatus ATTStatus() const override { return _attStatus; }

  // The live popup, while it is up.
  PrePermissionPopup* popup() const { return _prePermissionPopup.get(); }

 protected:
  void InitStep() override;

 private:
  Routine OpenPopupCR();
  void OnNo();
  void OnYes();
  void FinishConsent();

  ServiceEvent<> _initialized;
  ServiceEvent<ATTResponseStatus> _attResponse;  // for a platform with a tracking prompt
  std::atomic<ATTResponseStatus> _attStatus{ATTResponseStatus::Authorized};
  std::atomic<bool> _preInit{false};
  Ref<PrePermissionPopup> _prePermissionPopup;
  float _timeScaleBeforePopup = 1.f;
};

}  // namespace ih
