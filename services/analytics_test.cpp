// Analytics fan-out through the three providers, the SDK modules that make them ready, and what reaches
// each SDK's recording.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/reflect/Json.h"
#include "engine/device/Network.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/PointerEvents.h"
#include "services/AnalyticsManager.h"
#include "services/ConsentInitializer.h"
#include "services/sdk/AdjustSdk.h"
#include "services/sdk/FacebookSdk.h"
#include "services/sdk/FirebaseSdk.h"
#include "services/sdk/SdkSupport.h"
#include "services/testing/ServiceTestKit.h"

namespace ih {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using testing::ServiceAssets;
using testing::ServicesTest;

// Runs the app through the service fixture and compares what the analytics SDKs recorded with what
// was sent to them. Assets, startup holds and forced failures are set before StartApp, because the
// modules meet them while they start. A test then logs events or raises callbacks, lets ticks pass
// and reads the recording files and log lines. Log, preferences and recordings outlive a restart
// of the app, so the tests that start it several times clear the ones they count. Holding an SDK's
// startup fixes the order in which the providers become ready.
class AnalyticsTest : public ServicesTest {
 protected:
  // Reads the file afresh at each call, so a test sees lines written since its last look. Runs
  // that share a data directory add to the same file.
  std::vector<Json> Recording(const std::string& sdk) {
    return SdkRecorder::ReadLines(SdkRecorder::FileFor(dataDir_.string(), sdk));
  }
  // Names of the recorded lines of one kind.
  std::vector<std::string> Recorded(const std::string& sdk, const std::string& kind = "event") {
    std::vector<std::string> out;
    for (const Json& j : Recording(sdk))
      if (j["kind"] == kind) out.push_back(j["name"].get<std::string>());
    return out;
  }
  void Log(const std::string& id, std::optional<OrvoEventParameters> params = std::nullopt) {
    // Goes through the manager slot, so it needs a started app. The value is fixed at 0, which the
    // Facebook shape test relies on.
    OrvoCore::AnalyticsManager()->LogEvent(OrvoAnalyticsEvent{id, 0.f, std::move(params)});
  }
  // The cast gives null when the slot holds something other than the consent module, and callers
  // use the result unchecked. The assets must therefore include that module.
  ConsentInitializer* Consent() { return dynamic_cast<ConsentInitializer*>(OrvoCore::ConsentManager()); }
  void AnswerPopup(bool yes) {
    // The popup needs time to be created and to open before it can be clicked. The ticks after the
    // click let the close animation run out, since the answer is reported only then. The assertion
    // leaves just this helper, not the calling test.
    Tick(90);
    PrePermissionPopup* popup = Consent()->popup();
    ASSERT_NE(popup, nullptr);
    PointerEventData e;
    (yes ? popup->_yesButton : popup->_noButton)->OnPointerClick(e);
    Tick(15);
  }
};

// Each provider keeps its own queue and is released on its own, so one that becomes ready must not
// empty or delay the others.
TEST_F(AnalyticsTest, EventsBeforeAnySdkIsReadyReachEachProviderOnceInOrder) {
  ServiceAssets a;
  a.popup = true;  // Adjust waits for the answer
  WriteServiceAssets(a);
  FacebookSdk::HoldStartup(true);
  FirebaseSdk::HoldStartup(true);
  StartApp();
  Log("Level_Started_1");
  Log("Level-Up", OrvoEventParameters{{"first-try", "yes-no"}});
  Log("Coins");
  Settle(5);
  EXPECT_TRUE(Recorded("facebook").empty());
  EXPECT_TRUE(Recorded("firebase").empty());
  EXPECT_TRUE(Recorded("adjust").empty());
  // Unmapped events are dropped for Adjust at once and never cached.
  EXPECT_EQ(CountLines("[Adjust] Can not find event. Id: NewSession"), 1);
  EXPECT_EQ(CountLines("[Adjust] Can not find event. Id: Coins"), 1);

  FacebookSdk::ReleaseStartup();
  ASSERT_TRUE(TickUntil([&] { return HasLineContaining("Facebook Analytics ready."); }));
  // Five events are waiting: NewSession and retention_0 from the core's start, then the three
  // logged above.
  EXPECT_EQ(CountLines("Facebook Analytics ready. Cached Events: 5"), 1);
  EXPECT_THAT(Recorded("facebook"), ElementsAre("NewSession", "retention_0", "Level_Started_1", "Level-Up", "Coins"));

  FirebaseSdk::ReleaseStartup();
  ASSERT_TRUE(TickUntil([&] { return HasLineContaining("Firebase Analytics ready."); }));
  EXPECT_EQ(CountLines("Firebase Analytics ready. Cached Events: 5"), 1);
  // Firebase gets Level_Up for Level-Up, as hyphens in names become underscores. Facebook keeps
  // the name as logged.
  EXPECT_THAT(Recorded("firebase"), ElementsAre("NewSession", "retention_0", "Level_Started_1", "Level_Up", "Coins"));

  AnswerPopup(true);
  ASSERT_TRUE(TickUntil([&] { return HasLineContaining("Adjust is ready."); }));
  // Of the same five events only three have a token here: retention_0, Level_Started_1 and
  // Level-Up. NewSession and Coins were dropped on arrival, so they don't count as cached.
  EXPECT_EQ(CountLines("Adjust is ready. Cached Events: 3"), 1);
  EXPECT_THAT(Recorded("adjust"), ElementsAre("tokr00", "tokls1", "toklvu"));
  EXPECT_EQ(CountLines("[Adjust] Found event. Id: Level-Up, token: toklvu"), 1);

  // Ready providers send at once.
  Log("Level_Started_1");
  Log("Coins");
  EXPECT_THAT(Recorded("adjust"), ElementsAre("tokr00", "tokls1", "toklvu", "tokls1"));
  // The five flushed events plus the two just sent. An event sent twice by the flush would show
  // here.
  EXPECT_EQ(Recorded("facebook").size(), 7u);
  EXPECT_EQ(Recorded("firebase").size(), 7u);
  EXPECT_EQ(CountLines("[ORVO] All modules are initialized. Module Count: 5"), 1);
  // Coins was logged twice, once into the queue and once live. The manager writes the line when it
  // forwards an event, so flushing the queue adds no further one.
  EXPECT_EQ(CountLines("Sending Coins to the provider FirebaseAnalyticsProvider(Clone)"), 2);
}

// The SDK finishes starting on its own thread; until the provider has sent what it held, a new event
// joins the queue rather than overtaking it.
TEST_F(AnalyticsTest, AnEventSentWhileTheCacheWaitsToBeFlushedKeepsItsPlace) {
  WriteServiceAssets(ServiceAssets{});
  FacebookSdk::HoldStartup(true);
  StartApp();
  Log("Coins");
  FacebookSdk::ReleaseStartup();
  // Waits for the SDK thread without ticking the world. This leaves the gap under test: the SDK
  // already reports itself initialized, but the provider has not yet flushed. A provider that
  // looked only at the SDK's state would send Level_Started_1 ahead of Coins.
  FacebookSdk::WaitIdle();
  ASSERT_TRUE(FacebookSdk::IsInitialized());
  Log("Level_Started_1");
  ASSERT_TRUE(TickUntil([&] { return HasLineContaining("Facebook Analytics ready."); }));
  EXPECT_THAT(Recorded("facebook"), ElementsAre("NewSession", "retention_0", "Coins", "Level_Started_1"));
}

TEST_F(AnalyticsTest, EachSdkGetsTheEventInItsOwnShape) {
  WriteServiceAssets();
  StartApp();
  ASSERT_TRUE(TickUntil([] { return OrvoCore::Instance()->IsModuleFinalized(OrvoModuleKey::AppsFlyerWrapper); }));
  // Lets the providers flush their start events first, so that the two events below are the newest
  // in each recording.
  Settle(2);
  Log("Level-Up", OrvoEventParameters{{"first-try", "yes-no"}, {"stars", "3"}});
  Log("Level_Failed_3");

  // Counts back from the newest event, 1 being the last. With four events, back 2 gives index 2.
  // If there are too few, the unsigned subtraction wraps and at() throws, which fails the test.
  auto last = [&](const std::string& sdk, int back) {
    std::vector<Json> events;
    for (const Json& j : Recording(sdk))
      if (j["kind"] == "event") events.push_back(j);
    return events.at(events.size() - back);
  };
  Json fb = last("facebook", 2);
  EXPECT_EQ(fb["name"], "Level-Up");
  EXPECT_EQ(fb["value"], 0.0);  // the value to sum goes along, also when it is 0
  EXPECT_EQ(fb["parameters"], Json({{"first-try", "yes-no"}, {"stars", "3"}}));
  EXPECT_TRUE(last("facebook", 1)["parameters"].is_null());

  Json fir = last("firebase", 2);
  EXPECT_EQ(fir["name"], "Level_Up");
  EXPECT_TRUE(fir["value"].is_null());  // Firebase is not given the value
  // Only the parameter's key is rewritten for Firebase; the hyphen in the value yes-no stays.
  EXPECT_EQ(fir["parameters"], Json({{"first_try", "yes-no"}, {"stars", "3"}}));
  EXPECT_EQ(last("firebase", 1)["name"], "Level_Failed_3");

  Json adj = last("adjust", 1);  // Level_Failed_3 has no token
  EXPECT_EQ(adj["name"], "toklvu");
  EXPECT_TRUE(adj["value"].is_null());
  EXPECT_TRUE(adj["parameters"].is_null());
}

TEST_F(AnalyticsTest, IncompatibleConsentWithholdsAdjustMeasurementButEnablesFacebookTracking) {
  // Facebook may come up before or after the consent answer; the outcome is the same.
  for (bool facebookFirst : {true, false}) {
    SCOPED_TRACE(facebookFirst ? "facebook first" : "consent first");
    // Quitting comes first because it still records events, which would otherwise land in the
    // cleared folder. Without the wipe, the saved consent state could keep the popup from opening
    // in the second pass, and the measurement_consent line would be found twice.
    QuitApp();
    Prefs::DeleteAll();
    fs::remove_all(dataDir_ / "analytics");
    ServiceAssets a;
    a.popup = true;
    WriteServiceAssets(a);
    FacebookSdk::HoldStartup(!facebookFirst);
    ClearLog();
    StartApp();
    Settle(2);
    EXPECT_EQ(FacebookSdk::IsInitialized(), facebookFirst);
    // An empty optional means the flag was never set, which differs from false: Facebook must not
    // be told anything before the answer.
    EXPECT_FALSE(FacebookSdk::advertiserTrackingEnabled().has_value());
    AnswerPopup(false);
    if (!facebookFirst) FacebookSdk::ReleaseStartup();
    ASSERT_TRUE(TickUntil([] { return OrvoCore::Instance()->IsModuleFinalized(OrvoModuleKey::AppsFlyerWrapper) &&
                                      OrvoCore::Instance()->IsModuleFinalized(OrvoModuleKey::FacebookWrapper); }));
    Settle(2);
    EXPECT_EQ(Consent()->ATTStatus(), ATTResponseStatus::Incompatible);
    // Matches only an explicit refusal. Adjust left without any consent call would hold an empty
    // optional and fail here.
    EXPECT_EQ(AdjustSdk::measurementConsent(), std::optional<bool>(false));
    EXPECT_EQ(CountLines("[Adjust] Consent: False"), 1);
    EXPECT_EQ(FacebookSdk::advertiserTrackingEnabled(), std::optional<bool>(true));
    EXPECT_EQ(CountLines("[ORVO][FB] Setting Ad Tracking Enabled after consent."), 1);
    EXPECT_TRUE(FacebookSdk::appActivated());
    EXPECT_THAT(Recorded("adjust", "measurement_consent"), ElementsAre("measurement_consent"));
  }
}

TEST_F(AnalyticsTest, FacebookFinishesItsModuleFromTheSdkThread) {
  WriteServiceAssets();
  // The hold keeps the module from finishing before the handler below is added; otherwise the
  // event could be missed.
  FacebookSdk::HoldStartup(true);
  StartApp();
  std::thread::id finishedOn;
  OrvoCore::Instance()->ModuleInitialized().Add([&](OrvoModuleKey k) {
    if (k == OrvoModuleKey::FacebookWrapper) finishedOn = std::this_thread::get_id();
  });
  FacebookSdk::ReleaseStartup();
  // Must come before finishedOn is read, as the SDK thread writes it. No tick runs in between, so
  // the module cannot have been finished by the main loop.
  FacebookSdk::WaitIdle();
  EXPECT_TRUE(OrvoCore::Instance()->IsModuleFinalized(OrvoModuleKey::FacebookWrapper));
  // A default id belongs to no thread, so this shows that the handler ran at all.
  EXPECT_NE(finishedOn, std::thread::id());
  EXPECT_NE(finishedOn, std::this_thread::get_id());
}

TEST_F(AnalyticsTest, FailedSdkStartsAreLoggedAndTheirModulesStillFinish) {
  WriteServiceAssets();
  FacebookSdk::FailNextInit(true);
  FirebaseSdk::SetDependencyStatus(FirebaseDependencyStatus::UnavailableOther);
  StartApp();
  // This line appears only if the failed modules count as finished too, so a broken SDK does not
  // hold up the rest.
  ASSERT_TRUE(TickUntil([&] { return HasLineContaining("All modules are initialized"); }));
  EXPECT_EQ(CountLines("Failed to Initialize the Facebook SDK"), 1);
  EXPECT_EQ(CountLines("Could not resolve all Firebase dependencies: UnavailableOther"), 1);
  Settle(3);
  // Facebook's provider keeps its events; Firebase's sends, as it only waits for the module.
  EXPECT_TRUE(Recorded("facebook").empty());
  EXPECT_THAT(Recorded("firebase"), ElementsAre("NewSession", "retention_0"));
}

TEST_F(AnalyticsTest, FirebaseUserPropertiesFollowTheEnvironmentAndTheNetwork) {
  for (const char* env : {"Sandbox", "Production"}) {
    SCOPED_TRACE(env);
    QuitApp();
    ServiceAssets a;
    a.environment = env;
    WriteServiceAssets(a);
    // Without this, the ready line of the first pass would end the wait below at once in the
    // second.
    ClearLog();
    StartApp();
    ASSERT_TRUE(TickUntil([&] { return HasLineContaining("Firebase Analytics ready."); }));
    EXPECT_EQ(FirebaseSdk::userProperty("test_user"), std::string(env) == "Sandbox" ? "true" : "false");
    EXPECT_EQ(CountLines("[ORVO][FIR] Firebase Initialized! Crashlytics: True"), 1);
    Network::SetReachabilityOverride(NetworkReachability::ViaCarrier);
    // Gaining focus makes the core check the network immediately, so the test need not wait for
    // the periodic check.
    world_->SendApplicationFocus(true);
    EXPECT_EQ(FirebaseSdk::userProperty("network_status"), "ReachableViaCarrierDataNetwork");
    // Puts the network back so that the next pass again starts on the local network and sees a
    // change.
    Network::SetReachabilityOverride(NetworkReachability::ViaLocalArea);
  }
}

TEST_F(AnalyticsTest, AdImpressionsAreReportedToAdjustAsAdRevenue) {
  WriteServiceAssets();
  StartApp();
  ASSERT_TRUE(TickUntil([] { return OrvoCore::Instance()->IsModuleFinalized(OrvoModuleKey::AppsFlyerWrapper); }));
  OrvoCore::AdManager()->ImpressionSuccess().Invoke({AdRevenueSource::AppLovinMAX, 0.0125, "USD", "applovin", "u1", "shop"});
  OrvoCore::AdManager()->ImpressionSuccess().Invoke({AdRevenueSource::IronSource, 0.5, "EUR", "is", "u2", "end"});
  std::vector<Json> revenue;
  for (const Json& j : Recording("adjust"))
    if (j["kind"] == "ad_revenue") revenue.push_back(j);
  ASSERT_EQ(revenue.size(), 2u);
  EXPECT_EQ(revenue[0]["name"], "applovin_max_sdk");
  // Compared exactly, so the revenue has to stay a double all the way. Through a float it would
  // become about 0.01250000019.
  EXPECT_EQ(revenue[0]["value"], 0.0125);
  EXPECT_EQ(revenue[0]["parameters"],
            Json({{"currency", "USD"}, {"network", "applovin"}, {"adUnit", "u1"}, {"placement", "shop"}}));
  EXPECT_EQ(revenue[1]["name"], "ironsource_sdk");
  // The whole message is one log entry, line breaks included, so it is matched as a single line.
  EXPECT_EQ(CountLines("[Adjust] Ad Impression Success.\nSource: AppLovinMAX\nRevenue: 0.0125\nNetwork: applovin\n"
                       "AdUnit: u1\nPlacement: shop"),
            1);
}

TEST_F(AnalyticsTest, TheAppSecretComesFromTheMachineAndIsNeverWrittenAnywhere) {
  const std::string secret = "4 1868254821 473901267 1953462812 1728307519";
  // The flags choose where the setting is placed and whether the assets bypass it. A null text
  // stands for the well-formed setting above.
  struct Case {
    const char* name;
    bool env, file, bypass;
    const char* text;
    bool signedRequests;
  };
  const std::vector<Case> cases = {
      {"environment", true, false, false, nullptr, true},
      {"file", false, true, false, nullptr, true},
      {"bypassed", true, false, true, nullptr, false},
      {"none", false, false, false, nullptr, false},
      {"malformed", true, false, false, "4 1868254821 oops", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuitApp();
    Prefs::DeleteAll();
    fs::remove_all(dataDir_ / "analytics");
    // Both sources are removed before each case, or the file of one case would still supply the
    // setting in a later one.
    fs::remove(dataDir_ / AdjustSdk::kSecretFileName);
    unsetenv(AdjustSdk::kSecretEnvironmentVariable);
    std::string value = c.text ? c.text : secret;
    if (c.env) setenv(AdjustSdk::kSecretEnvironmentVariable, value.c_str(), 1);
    if (c.file) std::ofstream(dataDir_ / AdjustSdk::kSecretFileName) << value << "\n";
    ServiceAssets a;
    a.bypassAppSecret = c.bypass;
    WriteServiceAssets(a);
    ClearLog();
    StartApp();
    ASSERT_TRUE(TickUntil([] { return OrvoCore::Instance()->IsModuleFinalized(OrvoModuleKey::AppsFlyerWrapper); }));
    Settle(2);
    EXPECT_EQ(AdjustSdk::requestsSigned(), c.signedRequests);
    // Quitting before the search brings whatever is written at shutdown into it as well.
    QuitApp();
    std::vector<Json> starts;
    for (const Json& j : Recording("adjust"))
      if (j["kind"] == "session") starts.push_back(j);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0]["parameters"]["signed"], c.signedRequests);
    // Only a setting that is present but unreadable is reported; a missing one passes silently.
    EXPECT_EQ(HasLineContaining("The app secret setting is not five whole numbers"), std::string(c.name) == "malformed");
    Prefs::Save();
    // Searches for single numbers rather than the whole text, so a value written alone or in
    // another layout is found too. The leading one-digit number would match ordinary text.
    for (const std::string& part : {std::string("1868254821"), std::string("473901267"), std::string("1728307519")}) {
      for (const std::string& line : Lines()) EXPECT_EQ(line.find(part), std::string::npos) << line;
      for (const auto& f : fs::recursive_directory_iterator(dataDir_)) {
        // The setting's own file is left out, because the test itself put the value there.
        if (!f.is_regular_file() || f.path().filename() == AdjustSdk::kSecretFileName) continue;
        std::ifstream in(f.path(), std::ios::binary);
        std::string content((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(content.find(part), std::string::npos) << f.path();
      }
    }
  }
  // The variable belongs to the process and the last case leaves it set, so later tests would
  // inherit it.
  unsetenv(AdjustSdk::kSecretEnvironmentVariable);
}

TEST_F(AnalyticsTest, TheManagerGathersItsProvidersAndNamesEachEventItForwards) {
  WriteServiceAssets();
  StartApp();
  auto* manager = dynamic_cast<AnalyticsManager*>(OrvoCore::AnalyticsManager());
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->IsInitalized());
  ASSERT_EQ(manager->providers().size(), 3u);
  EXPECT_EQ(&manager->providers()[0]->transform().parent()->gameObject(), &manager->gameObject());
  EXPECT_EQ(CountLines("Actual Analytics Manager initialized."), 1);
  for (const char* p : {"AdjustAnalyticsProvider", "FacebookAnalyticsProvider", "FirebaseAnalyticsProvider"}) {
    // The discovery line prints the provider's name without the suffix (Clone), the forwarding
    // line with it.
    EXPECT_EQ(CountLines(Str("[ANALYTICS] Found analytics provider: ", p, " (", p, ")")), 1);
    EXPECT_EQ(CountLines(Str("Sending NewSession to the provider ", p, "(Clone)")), 1);
  }
  EXPECT_EQ(CountLines("[PROVIDER] Firebase Init Started"), 1);
  // The manager was initialised as a slot before any module started.
  auto lines = Lines();
  // Position of the first line equal to the text, or the number of lines when none matches.
  auto at = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) - lines.begin(); };
  EXPECT_LT(at("Actual Analytics Manager initialized."), at("[ORVO] Starting initialization for AnalyticsManager"));
}

}  // namespace
}  // namespace ih
