// The placeholder managers the core puts in slots no module fills.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "services/DummyManagers.h"

namespace ih {
namespace {

using ::testing::ElementsAre;

// The message is the event id followed by each parameter value, joined with colons; parameter
// names are dropped.
TEST(Placeholders, AnalyticsPrintsTheIdAndEachParameterValueAsAWarning) {
  Log::SetConsole(false);
  LogCapture log;
  DummyAnalyticsManager m;
  m.LogEvent({"NewSession", 0.f, OrvoEventParameters{{"sessionCount", "1"}, {"sessionTime", "0"}}});
  m.LogEvent({"Level_Started_3"});
  // The event's 5.f does not reach the message, and the empty variant still adds its colon, so the
  // text ends in "speed:".
  m.LogEvent({"abtest_start", 5.f, OrvoEventParameters{{"abtest_name", "speed"}, {"abtest_variant", ""}}});
  auto entries = log.entries();
  // ASSERT rather than EXPECT, because the lines below index entries and must not run on a shorter
  // list.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].message, "[Analytics Event]: NewSession:1:0");
  EXPECT_EQ(entries[0].level, LogLevel::Warning);
  EXPECT_EQ(entries[1].message, "[Analytics Event]: Level_Started_3");
  EXPECT_EQ(entries[2].message, "[Analytics Event]: abtest_start:speed:");
}

TEST(Placeholders, AdsAreShownAtOnceInTheOrderRewardedClosedCallback) {
  DummyAdManager ads;
  std::vector<std::string> order;
  ads.RewardedVideoRewarded().Add([&](const std::string& p) { order.push_back("rewarded " + p); });
  ads.RewardedVideoClosed().Add([&](bool ok) { order.push_back(Str("closed ", ok)); });
  ads.InterstitialClosed().Add([&](bool ok) { order.push_back(Str("interstitial closed ", ok)); });
  // Subscribed to show that it stays silent: "opened" is missing from the exact sequence expected
  // below.
  ads.RewardedVideoOpened().Add([&] { order.push_back("opened"); });

  EXPECT_TRUE(ads.IsRewardedAvailable());
  ads.ShowRewardedVideo("double_gold", [&](bool ok) { order.push_back(Str("callback ", ok)); });
  EXPECT_THAT(order, ElementsAre("rewarded double_gold", "closed 1", "callback 1"));

  // Clears only the recorded steps. The handlers stay subscribed, so a rewarded event raised by
  // the interstitial would show up here too.
  order.clear();
  EXPECT_TRUE(ads.IsInterstitialAvailable());
  ads.ShowInterstitial("level_end", [&](bool ok) { order.push_back(Str("callback ", ok)); });
  EXPECT_THAT(order, ElementsAre("interstitial closed 1", "callback 1"));
  EXPECT_FALSE(ads.NoAdsEnabled());
  ads.ToggleNoAds(true);
  // Turning no-ads on has no effect on the placeholder; the answer stays false.
  EXPECT_FALSE(ads.NoAdsEnabled());
}

TEST(Placeholders, RemoteConfigAnswersDefaultsAndNeverBecomesReady) {
  DummyRemoteConfigManager rc;
  int initialized = 0;
  rc.Initialized().Add([&] { ++initialized; });
  rc.Initialize();
  rc.SetMode(RemoteConfigMode::Remote);
  // The Remote mode set above is ignored, so the manager still reports that it serves defaults.
  EXPECT_EQ(rc.GetMode(), RemoteConfigMode::DefaultParameter);
  EXPECT_FALSE(rc.HasKey("PrePermissionContent"));
  EXPECT_TRUE(rc.GetBool("x", true));
  EXPECT_EQ(rc.GetInt("x", 7), 7);
  EXPECT_FLOAT_EQ(rc.GetFloat("x", 2.5f), 2.5f);
  EXPECT_EQ(rc.GetString("FIRName", "fallback"), "fallback");
  EXPECT_FALSE(rc.IsInitalized());
  EXPECT_EQ(initialized, 0);
}

TEST(Placeholders, EveryPlaceholderSaysItIsNotInitialisedAndLogsItsStart) {
  Log::SetConsole(false);
  LogCapture log;
  DummyUIManager ui;
  DummyAnalyticsManager analytics;
  DummyAdManager ads;
  DummyRemoteConfigManager rc;
  // The order of this array fixes the order of the start lines expected at the end.
  std::vector<IManager*> all = {&ui, &analytics, &ads, &rc};
  for (IManager* m : all) {
    m->Initialize();
    EXPECT_FALSE(m->IsInitalized());
  }
  ui.LevelEnd();
  std::vector<std::string> lines;
  for (const LogEntry& e : log.entries()) lines.push_back(e.message);
  EXPECT_THAT(lines, ElementsAre("Dummy UI Manager initialized.", "Dummy Analytics Manager Initialized.",
                                 "Dummy Ad Manager Initialization.", "Dummy UI"));
}

TEST(ServiceEvents, AHandlerMayRemoveItselfWhileTheEventIsRaised) {
  ServiceEvent<int> e;
  std::vector<std::string> calls;
  // Declared before Add because the handler captures it by reference: the id is known only once
  // Add returns, and a copy would still hold 0.
  ServiceEvent<int>::Id once = 0;
  once = e.Add([&](int v) {
    calls.push_back(Str("once ", v));
    e.Remove(once);
  });
  e.Add([&](int v) { calls.push_back(Str("always ", v)); });
  e.Invoke(1);
  e.Invoke(2);
  // Invoke(1) reaches both handlers even though the first removes itself midway; Invoke(2) reaches
  // only the second.
  EXPECT_THAT(calls, ElementsAre("once 1", "always 1", "always 2"));
  EXPECT_EQ(e.size(), 1u);
}

}  // namespace
}  // namespace ih
