/*
 * Brings up the Facebook SDK and passes it the consent result. InitStep leads to OnInitComplete,
 * directly if the SDK is already up and otherwise through its callback. Consent may arrive before
 * or after that point, so both routes meet in ApplyConsentOnce.
 */
#include "services/FacebookInitializer.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "services/OrvoCore.h"
#include "services/sdk/FacebookSdk.h"

namespace ih {

IH_COMPONENT(FacebookInitializer, BaseInitializer) {}

void FacebookInitializer::InitStep() {
  _consent = OrvoCore::ConsentManager();
  // No callback is requested in this case, so completion runs on the caller's thread, inside
  // InitStep.
  if (FacebookSdk::IsInitialized()) {
    OnInitComplete();
    return;
  }
  FacebookSdk::Init([this] { OnInitComplete(); }, [this](bool shown) { OnHideUnity(shown); });
}

void FacebookInitializer::OnInitComplete() {
  if (FacebookSdk::IsInitialized()) {
    FacebookSdk::ActivateApp();
    if (IConsentManager* consent = _consent) {
      if (consent->IsInitalized()) {
        ApplyConsentOnce();
      } else {
        // Subscribed before the second look, so a consent finishing on the main thread meanwhile is not
        // missed; the once-guard keeps it to one application.
        _consentHandler = consent->Initialized().Add([this, consent] {
          consent->Initialized().Remove(_consentHandler.exchange(0));
          ApplyConsentOnce();
        });
        if (consent->IsInitalized()) {
          consent->Initialized().Remove(_consentHandler.exchange(0));
          ApplyConsentOnce();
        }
      }
    }
  } else {
    Log::Info("Failed to Initialize the Facebook SDK");
  }
  // Runs on failure too, and without waiting for consent, so modules that depend on this one are
  // not held up by either.
  FinalizeInit();
}

void FacebookInitializer::ApplyConsentOnce() {
  // The exchange returns the previous value, so only the first caller gets false and goes on, even
  // if the handler and the second look run on different threads.
  if (!_consentApplied.exchange(true)) ApplyConsent();
}

void FacebookInitializer::ApplyConsent() {
  Log::Info("[ORVO][FB] Setting Ad Tracking Enabled after consent.");
  ATTResponseStatus status = _consent ? _consent->ATTStatus() : ATTResponseStatus::Authorized;
  // Incompatible counts as permission here because it is the status the consent module ends with.
  // The other three statuses make no call and leave the SDK's setting as it was.
  if (status == ATTResponseStatus::Authorized || status == ATTResponseStatus::Incompatible)
    FacebookSdk::SetAdvertiserTrackingEnabled(true);
}

void FacebookInitializer::OnHideUnity(bool isGameShown) { Time::set_timeScale(isGameShown ? 1.f : 0.f); }

void FacebookInitializer::OnDestroy() {
  // No SDK callback may reach this module once it is gone.
  FacebookSdk::Shutdown();
  // Done after the shutdown because OnInitComplete, which stores this id, can run on the SDK's
  // thread. Zero means no subscription is left to remove.
  if (uint64_t id = _consentHandler.exchange(0))
    if (_consent) _consent->Initialized().Remove(id);
}

}  // namespace ih
