/*
 * Runs the consent step of start-up, from stored preferences to a finished module. InitStep calls
 * FinishConsent directly on each path that shows no popup; otherwise it starts OpenPopupCR and the
 * module stays Pending until the popup's answer reaches OnYes or OnNo. The accepted flag, show
 * count and last date live in Prefs, and game time stands still while the popup is open.
 */
#include "services/ConsentInitializer.h"

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/Instantiate.h"
#include "services/OrvoCore.h"
#include "services/ServiceClock.h"
#include "services/ServiceText.h"

namespace ih {

IH_COMPONENT(ConsentInitializer, BaseInitializer) {
  t.Field("prePermissionPopup", &ConsentInitializer::prePermissionPopup);
}

void ConsentInitializer::InitStep() {
  // Without a configuration there is nothing to ask; the core has already said it is missing.
  const OrvoAppConfiguration* config = OrvoCore::Configuration();
  if (!config || !config->UseConsentFlow) {
    Log::Info("[CONSENT] Bypass consent flow");
    FinishConsent();
    return;
  }

  if (_prePermissionPopup) Destroy(&_prePermissionPopup->gameObject());
  _prePermissionPopup = nullptr;
  int accepted = Prefs::GetInt(kAcceptedKey, 0);
  int shown = Prefs::GetInt(kShowCountKey, 0);
  Log::Info(Str("[ORVO][CONSENT] Checking consent. isPrePopupAccepted: ", accepted));

  if (accepted == 0 && config->ShowPrePermissionPopup) {
    Log::Info(Str("[ORVO][CONSENT] Checking show count. count: ", shown, ", max: ", PrePopupMaxCount));
    // With a maximum of 2, stored counts 0 and 1 go on and may show the popup, while 2 falls
    // through to FinishConsent.
    if (shown < PrePopupMaxCount) {
      std::tm today = ServiceClock::Local(ServiceClock::Now());
      std::string stored = Prefs::GetString(kShowDateKey);
      if (!stored.empty()) {
        std::optional<std::tm> last = ServiceText::ParseLocalDateTime(stored);
        // Only the day of the month is compared, not the whole date.
        if (last && last->tm_mday == today.tm_mday) {
          FinishConsent();
          return;
        }
        // An unreadable date does not block the popup; a new date is written over it below.
        if (!last) Log::Warning("[ORVO][CONSENT] Saved date for the pre permission popup is corrupted.");
      }
      // Checked before the preferences are written, so a missing template does not use up one of
      // the showings.
      if (!prePermissionPopup) {
        Log::Error("[ORVO][CONSENT] The consent module has no pre-permission popup template; finishing without it.");
        FinishConsent();
        return;
      }
      // Date and count are saved before the popup opens, so quitting during the delay still counts
      // as a showing: a first run stores 1.
      Prefs::SetString(kShowDateKey, ServiceText::LocalDateTime(today));
      Prefs::SetInt(kShowCountKey, shown + 1);
      _prePermissionPopup = Instantiate(*prePermissionPopup, &transform());
      StartCoroutine(OpenPopupCR());
      return;
    }
  }
  FinishConsent();
}

Routine ConsentInitializer::OpenPopupCR() {
  Log::Info(Str("[CONSENT] waiting ", ServiceText::Invariant(PrePopupOpenDelay), " seconds for prepopup."));
  // Waits in real time, so the delay does not depend on the game's time scale.
  co_await Wait::Realtime(PrePopupOpenDelay);
  Log::Info("[ORVO][CONSENT] Opening pre-permission popup.");
  // Must be read before the next line sets it to zero; OnNo and OnYes put this value back.
  _timeScaleBeforePopup = Time::timeScale();
  Time::set_timeScale(0.f);
  if (!_prePermissionPopup) {
    // Someone removed it meanwhile: no answer will come, so the flow ends as a refusal would.
    Log::Warning("[ORVO][CONSENT] The pre-permission popup is gone before it opened.");
    // Also undoes the time freeze just made, since OnNo restores the saved scale.
    OnNo();
    co_return;
  }
  // The refusal callback comes first and the acceptance callback second; swapping them would store
  // the opposite answer.
  _prePermissionPopup->Open(kPopupAnimDuration, [this] { OnNo(); }, [this] { OnYes(); });
}

void ConsentInitializer::OnNo() {
  Log::Info("[CONSENT] OPT-OUT");
  // Zero leaves the question open, so a later start may ask again while the show count allows it.
  Prefs::SetInt(kAcceptedKey, 0);
  FinishConsent();
  Time::set_timeScale(_timeScaleBeforePopup);
}

void ConsentInitializer::OnYes() {
  Time::set_timeScale(_timeScaleBeforePopup);
  Log::Info("[CONSENT] OPT-IN");
  Prefs::SetInt(kAcceptedKey, 1);
  FinishConsent();
}

void ConsentInitializer::FinishConsent() {
  // Status and flag are set before the event, so a listener, or code polling IsInitalized(), never
  // sees the module ready with the old Authorized status. FinalizeInit comes last, after the
  // consent listeners have run.
  _attStatus = ATTResponseStatus::Incompatible;
  _preInit = true;
  _initialized.Invoke();
  FinalizeInit();
}

}  // namespace ih
