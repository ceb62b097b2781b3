// The consent flow: when the pre-permission popup shows, what an answer stores, and the status it ends with.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/prefs/Prefs.h"
#include "engine/ui/PointerEvents.h"
#include "services/ConsentInitializer.h"
#include "services/ServiceText.h"
#include "services/testing/ServiceTestKit.h"

namespace ih {

// A remote-configuration module whose readiness and values the test sets.
class TestRemoteConfig : public BaseInitializer, public IRemoteConfigManager {
 public:
  std::string content;
  // Returned by IsInitalized() as it stands. InitStep() finalizes without looking at it, so a test
  // can offer text from a module that has finished for the core but still reports itself as not
  // ready.
  bool ready = false;

  OrvoModuleKey ModuleKey() const override { return OrvoModuleKey::RemoteConfigManager; }
  ServiceEvent<>& Initialized() override { return initialized_; }
  void Initialize() override {}
  void Dispose() override {}
  bool IsInitalized() const override { return ready; }
  RemoteConfigMode GetMode() const override { return RemoteConfigMode::Remote; }
  void SetMode(RemoteConfigMode) override {}
  // Stays true when `content` is empty, so the empty case shows how the popup treats a key that
  // exists with no text, not a missing key.
  bool HasKey(const std::string& key) const override { return key == OrvoRemoteKeys::PrePermissionContent; }
  bool GetBool(const std::string&, bool d) const override { return d; }
  int GetInt(const std::string&, int d) const override { return d; }
  float GetFloat(const std::string&, float d) const override { return d; }
  std::string GetString(const std::string& key, const std::string& d) const override {
    return key == OrvoRemoteKeys::PrePermissionContent ? content : d;
  }

 protected:
  void InitStep() override { FinalizeInit(); }

 private:
  ServiceEvent<> initialized_;
};
// Registration lets the JSON written under Initializers/Remote name this type and set both fields,
// which is how each case gets its values in before the app starts.
IH_COMPONENT(TestRemoteConfig, BaseInitializer) {
  t.Field("content", &TestRemoteConfig::content);
  t.Field("ready", &TestRemoteConfig::ready);
}

namespace {

using testing::ServiceAssets;
using testing::ServicesTest;

class ConsentTest : public ServicesTest {
 protected:
  // The assets have to be on disk before a test calls StartApp(). Analytics, Adjust, Facebook and
  // Firebase are left out, so the consent module and its popup are what these starts exercise.
  void SetUp() override {
    ServicesTest::SetUp();
    ServiceAssets a;
    a.popup = true;
    a.analytics = a.adjust = a.facebook = a.firebase = false;
    WriteServiceAssets(a);
  }
  // Looks the module up again on each call, so it follows a restart. A pointer taken before
  // StartAndOpen() belongs to the run that QuitApp() ended. Null if the slot is empty or holds
  // another type.
  ConsentInitializer* Consent() { return dynamic_cast<ConsentInitializer*>(OrvoCore::ConsentManager()); }
  // A start at local `when`, ticked until the popup is open and answerable (or a second has gone by
  // without one).
  PrePermissionPopup* StartAndOpen(const std::string& when) {
    // Prefs outlive the quit, so a later start sees the earlier answer, count and date. The log is
    // cleared before StartApp() so that line counts cover this start alone. The clock takes `when`
    // as UTC; under another time zone the caller has to convert.
    QuitApp();
    clock_.SetUtc(when);
    ClearLog();
    StartApp();
    // At 60 ticks a second the wait and the opening take 75 ticks, which leaves 15 to spare.
    Tick(90);  // the 1 s wait and the 0.25 s opening, in real time
    return Consent()->popup();
  }
  // Calls the button's handler directly, with no hit test. A button that is not interactable has
  // to ignore the call by itself, and the first test depends on that.
  static void Click(Ref<Button>& b) {
    PointerEventData e;
    b->OnPointerClick(e);
  }
  // A null popup ends only this helper: ASSERT_NE returns from the function it stands in, so the
  // calling test carries on with its own checks.
  void Answer(PrePermissionPopup* popup, bool yes) {
    ASSERT_NE(popup, nullptr);
    Click(yes ? popup->_yesButton : popup->_noButton);
    // 0.165 s is about 10 ticks; the other 5 are margin.
    Tick(15);  // the closing: 0.66 × 0.25 s
  }
  int ShowCount() { return Prefs::GetInt(ConsentInitializer::kShowCountKey); }
};

TEST_F(ConsentTest, FirstStartShowsThePopupAfterASecondAndYesEndsItForGood) {
  StartApp();
  ConsentInitializer* consent = Consent();
  ASSERT_NE(consent, nullptr);
  PrePermissionPopup* popup = consent->popup();
  ASSERT_NE(popup, nullptr);
  // The showing is counted and dated as soon as the start decides on it, while the popup is still
  // waiting, so quitting during that second uses up a showing too.
  EXPECT_EQ(ShowCount(), 1);
  EXPECT_EQ(Prefs::GetString(ConsentInitializer::kShowDateKey), ServiceText::LocalDateTime(ServiceClock::Local(clock_.now())));
  EXPECT_EQ(CountLines("[ORVO][CONSENT] Checking consent. isPrePopupAccepted: 0"), 1);
  EXPECT_EQ(CountLines("[ORVO][CONSENT] Checking show count. count: 0, max: 2"), 1);
  EXPECT_EQ(CountLines("[CONSENT] waiting 1 seconds for prepopup."), 1);
  // The popup object already exists during the wait but is scaled to nothing.
  EXPECT_EQ(popup->_animParent->localScale(), Vector3::zero());

  // 59 ticks stop just short of the second and the next two pass it. The game keeps running until
  // then; time freezes at the opening, not when the wait begins.
  Tick(59);
  EXPECT_FALSE(HasLineContaining("Opening pre-permission popup"));
  EXPECT_EQ(Time::timeScale(), 1.f);
  Tick(2);
  EXPECT_EQ(CountLines("[ORVO][CONSENT] Opening pre-permission popup."), 1);
  EXPECT_EQ(Time::timeScale(), 0.f);
  // Opening: no answer is taken until the popup has grown in.
  EXPECT_FALSE(popup->_yesButton->interactable());
  Click(popup->_yesButton);
  // 20 ticks are 0.33 s, more than the 0.25 s opening. The growth must run on real time, because
  // the time scale is 0 by now.
  Tick(20);
  EXPECT_EQ(popup->_animParent->localScale(), Vector3::one());
  EXPECT_TRUE(popup->_yesButton->interactable());
  EXPECT_FALSE(consent->IsInitalized());
  // Authorized is what the module reports while the question is open. Once the flow has ended it
  // reports Incompatible, after a yes, after a no and on starts without a popup.
  EXPECT_EQ(consent->ATTStatus(), ATTResponseStatus::Authorized);

  int initialized = 0;
  consent->Initialized().Add([&] { ++initialized; });
  Click(popup->_yesButton);
  EXPECT_FALSE(popup->_noButton->interactable());
  // A Ref tests false once its object is destroyed, which shows that the closing removed the
  // popup. The raw pointer must not be used after the tick.
  Ref<PrePermissionPopup> ref = popup;
  Tick(15);
  EXPECT_FALSE(ref);
  EXPECT_EQ(CountLines("[CONSENT] OPT-IN"), 1);
  EXPECT_EQ(Prefs::GetInt(ConsentInitializer::kAcceptedKey), 1);
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_TRUE(consent->IsInitalized());
  EXPECT_EQ(initialized, 1);
  EXPECT_EQ(consent->ATTStatus(), ATTResponseStatus::Incompatible);
  EXPECT_TRUE(OrvoCore::Instance()->IsModuleFinalized(OrvoModuleKey::ConsentInitializer));

  // One of the two showings is still unused, so the count would not stop this start; the stored
  // acceptance does.
  EXPECT_EQ(StartAndOpen("2024-05-02 12:00:00"), nullptr);
  EXPECT_EQ(CountLines("[ORVO][CONSENT] Checking consent. isPrePopupAccepted: 1"), 1);
  EXPECT_TRUE(Consent()->IsInitalized());
  EXPECT_EQ(ShowCount(), 1);
}

TEST_F(ConsentTest, NoAllowsOneMoreShowingOnAnotherDayOfTheMonthAndNeverAThird) {
  Answer(StartAndOpen("2024-05-01 12:00:00"), false);
  EXPECT_EQ(CountLines("[CONSENT] OPT-OUT"), 1);
  // The default of -1 tells a stored 0 from a key that was never written.
  EXPECT_EQ(Prefs::GetInt(ConsentInitializer::kAcceptedKey, -1), 0);
  EXPECT_EQ(Consent()->ATTStatus(), ATTResponseStatus::Incompatible);
  EXPECT_EQ(Time::timeScale(), 1.f);

  // Later the same day: nothing.
  EXPECT_EQ(StartAndOpen("2024-05-01 22:00:00"), nullptr);
  EXPECT_TRUE(Consent()->IsInitalized());
  EXPECT_EQ(ShowCount(), 1);

  // The 3rd differs from the stored 1st and the count is 1 of 2, so the popup may show a second
  // time.
  Answer(StartAndOpen("2024-05-03 09:00:00"), false);
  EXPECT_EQ(ShowCount(), 2);

  // The day differs again, so here the count of 2 is what holds the popup back.
  EXPECT_EQ(StartAndOpen("2024-05-09 09:00:00"), nullptr);
  EXPECT_EQ(CountLines("[ORVO][CONSENT] Checking show count. count: 2, max: 2"), 1);
  EXPECT_TRUE(Consent()->IsInitalized());
  EXPECT_EQ(ShowCount(), 2);
}

TEST_F(ConsentTest, StartsThatFinishAtOnceWithoutAPopup) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    const char* line;  // expected among the lines
  };
  // 1 April. The check compares the day number alone, so a showing on the 1st also blocks a start
  // on the 1st of another month.
  std::string may1 = ServiceText::LocalDateTime(ServiceClock::Local(testing::TestClock::ParseUtc("2024-04-01 08:00:00")));
  const std::vector<Case> cases = {
      {"consent flow off", [&] { WriteAppConfiguration(false, true); }, "[CONSENT] Bypass consent flow"},
      {"popup off", [&] { WriteAppConfiguration(true, false); }, "[ORVO][CONSENT] Checking consent. isPrePopupAccepted: 0"},
      {"accepted before", [] { Prefs::SetInt(ConsentInitializer::kAcceptedKey, 1); },
       "[ORVO][CONSENT] Checking consent. isPrePopupAccepted: 1"},
      {"shown twice", [] { Prefs::SetInt(ConsentInitializer::kShowCountKey, 2); },
       "[ORVO][CONSENT] Checking show count. count: 2, max: 2"},
      {"same day of another month",
       [&] {
         // A count of 1 leaves one showing open, so the date has to decide.
         Prefs::SetInt(ConsentInitializer::kShowCountKey, 1);
         Prefs::SetString(ConsentInitializer::kShowDateKey, may1);
       },
       "[ORVO][CONSENT] Checking show count. count: 1, max: 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QuitApp();
    // Wiping Prefs and turning both switches back on undoes the previous case before prepare()
    // changes the one thing this case is about.
    Prefs::DeleteAll();
    WriteAppConfiguration(true, true);
    c.prepare();
    ClearLog();
    StartApp();
    EXPECT_TRUE(Consent()->IsInitalized());
    EXPECT_EQ(Consent()->ATTStatus(), ATTResponseStatus::Incompatible);
    EXPECT_EQ(Consent()->popup(), nullptr);
    EXPECT_EQ(CountLines(c.line), 1);
    // Long enough for the wait and the opening, so a popup that came late would be noticed.
    Tick(90);
    EXPECT_FALSE(HasLineContaining("Opening pre-permission popup"));
    EXPECT_EQ(Time::timeScale(), 1.f);
  }
}

TEST_F(ConsentTest, AShowDateThatDoesNotReadUnderThisLocaleIsReportedAndThePopupShows) {
  Prefs::SetInt(ConsentInitializer::kShowCountKey, 1);
  Prefs::SetString(ConsentInitializer::kShowDateKey, "01.05.2024 12:00:00");  // written under another locale
  // The unreadable text names the same day as this start. Had it been read, the popup would have
  // stayed away; a date that cannot be parsed counts as no obstacle, and the showing is still
  // counted, from 1 to 2.
  PrePermissionPopup* popup = StartAndOpen("2024-05-01 12:00:00");
  EXPECT_EQ(CountLines("[ORVO][CONSENT] Saved date for the pre permission popup is corrupted."), 1);
  EXPECT_NE(popup, nullptr);
  EXPECT_EQ(ShowCount(), 2);
}

TEST_F(ConsentTest, TheDayOfTheMonthIsTheLocalOne) {
  // 22:00 UTC on 1 May is already 2 May at UTC+10, the day of the first showing there.
  setenv("TZ", "XST-10", 1);
  tzset();
  Answer(StartAndOpen("2024-05-01 16:00:00"), false);  // 2 May, 02:00 local
  // 08:00 on 2 May local, the same day. Comparing the stored day 2 with UTC days would turn both
  // results round: 1 differs from 2 here, while 2 equals 2 on the next start.
  EXPECT_EQ(StartAndOpen("2024-05-01 22:00:00"), nullptr);
  EXPECT_NE(StartAndOpen("2024-05-02 15:00:00"), nullptr);  // 3 May local
}

TEST_F(ConsentTest, TheRemoteTextReplacesTheMessageOnlyWhenReadyAndNotEmpty) {
  struct Case {
    bool ready;
    const char* content;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {true, "Let us count your play time?", "Let us count your play time?"},
      {true, "", "Allow?"},
      {false, "Let us count your play time?", "Allow?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Str(c.ready, " '", c.content, "'"));
    QuitApp();
    // Each case starts on the same day, so a showing left in Prefs by the case before would keep
    // the popup from appearing.
    Prefs::DeleteAll();
    // The content goes into the JSON unescaped, so it must not contain quotes or backslashes.
    WriteAsset("Initializers/Remote", Str(R"({"components": [{"type": "TestRemoteConfig", "ready": )",
                                          c.ready ? "true" : "false", R"(, "content": ")", c.content, R"("}]})"));
    PrePermissionPopup* popup = StartAndOpen("2024-05-01 12:00:00");
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->_text->text(), c.expected);
    // Remote text goes into both labels. Without it each keeps its own: "Allow?" in one and
    // "Details" in the other.
    EXPECT_EQ(popup->_tmpText->text(), std::string(c.expected) == "Allow?" ? "Details" : c.expected);
  }
}

TEST_F(ConsentTest, TheGameTimeScaleFromBeforeThePopupComesBack) {
  StartApp();
  // Set during the wait, after the start, so the scale to restore has to be taken when the popup
  // opens. At half speed a scaled wait would need 120 ticks; 90 are enough because it runs on real
  // time.
  Time::set_timeScale(0.5f);
  Tick(90);
  EXPECT_EQ(Time::timeScale(), 0.f);
  Answer(Consent()->popup(), true);
  EXPECT_EQ(Time::timeScale(), 0.5f);
}

}  // namespace
}  // namespace ih
