/*
 * Brings Adjust up in stages. Awake creates the SDK's scene object; InitStep loads the attribution
 * settings and starts a coroutine that waits for consent, builds the SDK configuration from both,
 * starts the SDK and subscribes ReportAdRevenue to the ad manager's impressions. The module is
 * finalised once the SDK reports itself enabled, so whatever waits for this module key waits for
 * that too.
 */
#include "services/AdjustInitializer.h"

#include "engine/core/Log.h"
#include "engine/reflect/Instantiate.h"
#include "services/OrvoCore.h"
#include "services/ServiceText.h"
#include "services/sdk/AdjustSdk.h"

namespace ih {

IH_COMPONENT(AdjustInitializer, BaseInitializer) { t.Field("adjustPrefab", &AdjustInitializer::adjustPrefab).CopiedOnWake(); }

namespace {
void OnAttributionChanged(const AdjustAttribution& a) {
  Log::Info(Str("[Adjust] Attribution changed.\nTracker name: ", a.trackerName, "\nNetwork name: ", a.network,
                "\nAdgroup name: ", a.adgroup, "\nAdID name: ", a.adid, "\nCampaign name: ", a.campaign,
                "\nCreative name: ", a.creative));
}
void OnSessionSuccess(const AdjustSessionSuccess& s) { Log::Info("[Adjust] Session success. " + s.Message); }
void OnSessionFailure(const AdjustSessionFailure& f) { Log::Info("[Adjust] Session failure. Message: " + f.Message); }
}  // namespace

void AdjustInitializer::Awake() {
  _instance = this;
  if (adjustPrefab) {
    // Null when refused (a prefab that would copy itself again); the refusal is logged.
    if (GameObject* sdkObject = Instantiate(*adjustPrefab)) sdkObject->set_name(kSdkObjectName);
  }
}

void AdjustInitializer::OnDestroy() {
  if (_instance == this) _instance = nullptr;
  // Zero means the coroutine never got as far as subscribing. ReportAdRevenue is static, so a
  // handler left behind would go on reporting, and a second module would then report each
  // impression twice.
  if (_impressionHandler != 0)
    if (IAdManager* ads = OrvoCore::AdManager()) ads->ImpressionSuccess().Remove(_impressionHandler);
  _impressionHandler = 0;
}

void AdjustInitializer::InitStep() {
  _attribConfiguration = Resources::Load<AdjustAttribConfiguration>(AdjustAttribConfiguration::kResourcePath);
  // A missing record is only logged; the coroutine starts all the same and copes with the null.
  if (!_attribConfiguration)
    Log::Error(
        "No attribution configuration is found in the project. Please create one under the path "
        "\"Resources/OrvoConfigs\" with the default name.");
  StartCoroutine(ConsentWaitCR());
}

Routine AdjustInitializer::ConsentWaitCR() {
  // The module declares no dependency on consent, so the core may start it at once and the order
  // is kept here. If no consent module ever finishes, neither does this one.
  co_await Wait::Until([] {
    OrvoCore* core = OrvoCore::Instance();
    return core && core->IsModuleFinalized(OrvoModuleKey::ConsentInitializer);
  });

  // Without a configuration Adjust still starts, with an empty token and no secret, so that nothing
  // waits for this module forever.
  const AdjustAttribConfiguration* attrib = _attribConfiguration;
  AdjustLogLevel logLevel = attrib ? attrib->LogLevel : AdjustLogLevel::Info;
  const OrvoAppConfiguration* app = OrvoCore::Configuration();
  // Production is also the answer when there is no app configuration.
  AdjustEnvironment environment = app && app->Environment == OrvoEnvironment::Sandbox ? AdjustEnvironment::Sandbox
                                                                                        : AdjustEnvironment::Production;
  AdjustConfig config(attrib ? attrib->AppToken : std::string(), environment, true);
  if (attrib && !attrib->BypassAppSecret)
    config.SetAppSecret(attrib->SecretId, attrib->Info1, attrib->Info2, attrib->Info3, attrib->Info4);
  config.SetLogLevel(logLevel);
  // The callbacks carry the same object name that Awake gives the prefab's instance, so both have
  // to keep using the one constant.
  config.SetAttributionChangedDelegate(OnAttributionChanged, kSdkObjectName);
  config.SetSessionSuccessDelegate(OnSessionSuccess, kSdkObjectName);
  config.SetSessionFailureDelegate(OnSessionFailure, kSdkObjectName);
  AdjustSdk::Start(config);

  IConsentManager* consent = OrvoCore::ConsentManager();
  // The consent module answers Authorized until it finishes, so reading the status before the wait
  // above would report a consent nobody gave. No manager counts as no consent.
  bool measurementConsent = consent && consent->ATTStatus() == ATTResponseStatus::Authorized;
  Log::Info(Str("[Adjust] Consent: ", ServiceText::Bool(measurementConsent)));
  AdjustSdk::TrackMeasurementConsent(measurementConsent);
  Log::Info(Str("[Adjust] LogLevel: ", AdjustLogLevelName(logLevel)));

  if (IAdManager* ads = OrvoCore::AdManager()) _impressionHandler = ads->ImpressionSuccess().Add(ReportAdRevenue);

  co_await Wait::Until([] { return AdjustSdk::IsEnabled(); });
  FinalizeInit();
}

void AdjustInitializer::ReportAdRevenue(const ImpressionData& impression) {
  // Any source other than AppLovinMAX is reported as ironSource, so a new AdRevenueSource value
  // needs its own case here.
  AdjustAdRevenue revenue(impression.source == AdRevenueSource::AppLovinMAX ? "applovin_max_sdk" : "ironsource_sdk");
  revenue.SetRevenue(impression.revenue, impression.currency);
  revenue.SetAdRevenueNetwork(impression.network);
  revenue.SetAdRevenueUnit(impression.adunit);
  revenue.SetAdRevenuePlacement(impression.placement);
  Log::Info(Str("[Adjust] Ad Impression Success.\nSource: ", AdRevenueSourceName(impression.source),
                "\nRevenue: ", ServiceText::Invariant(impression.revenue), "\nNetwork: ", impression.network,
                "\nAdUnit: ", impression.adunit, "\nPlacement: ", impression.placement));
  AdjustSdk::TrackAdRevenue(revenue);
}

}  // namespace ih
