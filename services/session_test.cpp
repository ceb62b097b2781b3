// Sessions, retention days and session time, seen through the analytics placeholder (no modules).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/prefs/Prefs.h"
#include "services/ServiceClock.h"
#include "services/testing/ServiceTestKit.h"

namespace ih {
namespace {

using ::testing::ElementsAre;
using testing::ServicesTest;
using testing::TestClock;

class SessionTest : public ServicesTest {
 protected:
  // One app start at `utc`; returns the events it sent.
  std::vector<std::string> StartAt(const std::string& utc) {
    QuitApp();
    clock_.SetUtc(utc);
    ClearLog();
    StartApp();
    return PlaceholderEvents();
  }
};

TEST_F(SessionTest, FreshInstallCountsTheSessionThenReportsDayZero) {
  OrvoCore* core = StartApp();
  EXPECT_THAT(PlaceholderEvents(), ElementsAre("NewSession:1:0", "retention_0"));
  EXPECT_TRUE(core->IsFirstSession());
  EXPECT_EQ(core->SessionCount(), 1);
  EXPECT_EQ(Prefs::GetInt("orvo-retention-d0-reported"), 1);
  EXPECT_EQ(CountLines("[Orvo][Core] Login at d0"), 1);
  EXPECT_EQ(CountLines("[Orvo][Core] Reporting d0 retention"), 1);
  // The remote-configuration placeholder never reports itself initialised, so neither report goes.
  for (const std::string& e : PlaceholderEvents()) {
    EXPECT_NE(e, "FirstSession");
    EXPECT_EQ(e.find("abtest_start"), std::string::npos);
  }
}

TEST_F(SessionTest, FirstLoginIsStoredAsUtcTicksWithTheUtcMarker) {
  clock_.SetUtc("2024-01-01 00:00:00");
  StartApp();
  // 2024-01-01 is 638396640000000000 ticks after 0001-01-01; bit 62 marks UTC.
  EXPECT_EQ(Prefs::GetString("orvo-first-login"), std::to_string(638396640000000000LL | (int64_t{1} << 62)));
  // A later first session (the count was reset) keeps the stored first login.
  Prefs::SetInt("orvo-sdk-session-count", 0);
  StartAt("2024-03-01 00:00:00");
  EXPECT_EQ(Prefs::GetString("orvo-first-login"), std::to_string(638396640000000000LL | (int64_t{1} << 62)));
}

TEST_F(SessionTest, RetentionIsReportedOnlyOnDaysZeroOneThreeAndSevenAndOnlyOnce) {
  // Local time far from UTC: the days are UTC calendar days all the same.
  setenv("TZ", "XST-10", 1);
  tzset();
  struct Start {
    const char* utc;
    std::vector<std::string> events;
  };
  const std::vector<Start> starts = {
      {"2024-05-01 12:00:00", {"NewSession:1:0", "retention_0"}},
      {"2024-05-01 20:00:00", {"NewSession:2:0"}},
      {"2024-05-02 01:00:00", {"NewSession:3:0", "retention_1"}},
      {"2024-05-02 23:00:00", {"NewSession:4:0"}},
      {"2024-05-03 09:00:00", {"NewSession:5:0"}},
      {"2024-05-04 09:00:00", {"NewSession:6:0", "retention_3"}},
      {"2024-05-04 10:00:00", {"NewSession:7:0"}},
      {"2024-05-08 00:00:01", {"NewSession:8:0", "retention_7"}},
      {"2024-05-09 00:00:01", {"NewSession:9:0"}},
  };
  for (const Start& s : starts) EXPECT_EQ(StartAt(s.utc), s.events) << s.utc;
}

TEST_F(SessionTest, DayTwoIsSkippedAndADayMissedIsNotMadeUpLater) {
  StartAt("2024-05-01 12:00:00");
  EXPECT_THAT(StartAt("2024-05-03 12:00:00"), ElementsAre("NewSession:2:0"));
  // Day 1 passed without a session: a session on day 5 sends nothing for it.
  EXPECT_THAT(StartAt("2024-05-06 12:00:00"), ElementsAre("NewSession:3:0"));
}

TEST_F(SessionTest, DaysAreCalendarDaysNotTwentyFourHourPeriods) {
  StartAt("2024-05-01 23:50:00");
  EXPECT_THAT(StartAt("2024-05-02 00:00:00"), ElementsAre("NewSession:2:0", "retention_1"));
  EXPECT_EQ(CountLines("[Orvo][Core] Login at d1"), 1);
}

TEST_F(SessionTest, UnreadableFirstLoginCountsAsDayZeroAndIsLeftAsItIs) {
  Prefs::SetString("orvo-first-login", "01/05/2024 12:00");
  EXPECT_THAT(StartAt("2024-05-09 12:00:00"), ElementsAre("NewSession:1:0", "retention_0"));
  EXPECT_EQ(CountLines("[Orvo][Core] Can not parse the first login date: 01/05/2024 12:00"), 1);
  EXPECT_EQ(Prefs::GetString("orvo-first-login"), "01/05/2024 12:00");

  // Ticks beyond the last representable day are as unreadable as text.
  Prefs::SetString("orvo-first-login", std::to_string(ServiceClock::kUtcMarker | (ServiceClock::kMaxTicks + 1)));
  EXPECT_THAT(StartAt("2024-05-10 12:00:00"), ElementsAre("NewSession:2:0"));
  EXPECT_EQ(CountLines("[Orvo][Core] Login at d0"), 1);
}

TEST_F(SessionTest, SavedSessionNumbersOutsideTheirRangeAreCorrectedAndTheCountNeverWraps) {
  struct Case {
    int count;
    float time;
    const char* event;  // the first one sent
    int stored;         // the count afterwards
  } cases[] = {{2147483647, 10.f, "NewSession:2147483647:10", 2147483647},
               {-5, -30.f, "NewSession:1:0", 1},  // read as none: a first session
               {3, INFINITY, "NewSession:4:3.4028235e+38", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    QuitApp();
    Prefs::SetInt("orvo-sdk-session-count", c.count);
    Prefs::SetFloat("orvo-sdk-session-time", c.time);
    ClearLog();
    StartApp();
    std::vector<std::string> events = PlaceholderEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], c.event);
    EXPECT_EQ(Prefs::GetInt("orvo-sdk-session-count"), c.stored);
  }
  EXPECT_TRUE(HasLineContaining("Saved value 'orvo-sdk-session-time' is inf, outside 0.."));
}

TEST_F(SessionTest, PausesAddTheirPlayTimeAndReportIt) {
  OrvoCore* core = StartApp();
  ClearLog();
  clock_.Advance(30);
  world_->SendApplicationPause(true);
  world_->SendApplicationPause(false);
  clock_.Advance(30);
  world_->SendApplicationPause(true);
  EXPECT_FLOAT_EQ(Prefs::GetFloat("orvo-sdk-session-time"), 60.f);
  // "time" is the saved time (already increased) plus the current stretch once more.
  EXPECT_THAT(PlaceholderEvents(), ElementsAre("SessionTime:1:30:60", "SessionTime:1:30:90"));

  world_->SendApplicationPause(false);
  clock_.Advance(12.5);
  EXPECT_FLOAT_EQ(core->CurrentSessionTime(), 12.5f);
  EXPECT_FLOAT_EQ(core->TotalPlayTime(), 72.5f);
  ClearLog();
  QuitApp();
  EXPECT_THAT(PlaceholderEvents(), ElementsAre("SessionTimeQuit:1:12.5:85"));
  EXPECT_FLOAT_EQ(Prefs::GetFloat("orvo-sdk-session-time"), 72.5f);

  // The next start reports the saved time with its session.
  EXPECT_THAT(StartAt("2024-05-01 13:00:00"), ElementsAre("NewSession:2:72.5"));
}

}  // namespace
}  // namespace ih
