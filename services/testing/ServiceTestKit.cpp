/*
 * Gives each service test its own data directory, preferences store, asset folder and log capture,
 * and sets process-wide state such as the time zone and reachability to known values. A test
 * normally writes its JSON assets, calls StartApp for a world with an OrvoCore in it, then moves
 * frames with Tick, Settle or TickUntil, which work on world_ and so need a started app. The
 * service clock runs apart from those frames and moves only through TestClock. Anything logged
 * lands in log_, which the query helpers read.
 */
#include "services/testing/ServiceTestKit.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <sstream>

#include "engine/assets/Resources.h"
#include "engine/core/DataDir.h"
#include "engine/device/Network.h"
#include "engine/prefs/Prefs.h"
#include "engine/testing/ScratchDir.h"
#include "services/sdk/AdjustSdk.h"
#include "services/sdk/FacebookSdk.h"
#include "services/sdk/FirebaseSdk.h"

namespace ih::testing {

namespace fs = std::filesystem;

// ---- TestClock ---------------------------------------------------------------------------------------

TestClock::TestClock() {
  SetUtc("2024-05-01 12:00:00");
  // The source holds a raw pointer to this object, so the destructor has to remove it before the
  // clock goes.
  ServiceClock::SetSource([this] { return now(); });
}
TestClock::~TestClock() { ServiceClock::SetSource(nullptr); }

ServiceClock::TimePoint TestClock::ParseUtc(const std::string& text) {
  std::tm tm{};
  std::istringstream in(text);
  in >> std::get_time(&tm, "%Y-%m-%d %H:%M:%S");
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  // The test is marked failed but carries on.
  EXPECT_FALSE(in.fail()) << text;
  // timegm reads the fields as UTC whatever TZ says. The fixture's clock_ is constructed before
  // SetUp sets TZ, so mktime would depend on the machine's zone here.
  return std::chrono::system_clock::from_time_t(timegm(&tm));
}

void TestClock::SetUtc(const std::string& text) {
  ns_ = std::chrono::duration_cast<std::chrono::nanoseconds>(ParseUtc(text).time_since_epoch()).count();
}

// Fractions are kept down to the nanosecond: Advance(0.5) adds 500,000,000. A negative value moves
// the clock back.
void TestClock::Advance(double seconds) { ns_ += static_cast<int64_t>(seconds * 1e9); }

ServiceClock::TimePoint TestClock::now() const {
  return ServiceClock::TimePoint(
      std::chrono::duration_cast<ServiceClock::TimePoint::duration>(std::chrono::nanoseconds(ns_.load())));
}

// ---- ServicesTest --------------------------------------------------------------------------------------

void ShutdownSdks() {
  AdjustSdk::Shutdown();
  FacebookSdk::Shutdown();
  FirebaseSdk::Shutdown();
}

void ServicesTest::SetUp() {
  Log::SetConsole(false);
  dir_ = ih::testing::ScratchDir("services");
  dataDir_ = dir_ / "data";
  assetsDir_ = dir_ / "assets";
  fs::create_directories(dataDir_);
  fs::create_directories(assetsDir_);
  DataDir::Set(dataDir_.string());
  // On failure this leaves SetUp at once; gtest then skips the test body but still runs TearDown,
  // which copes with world_ and log_ being empty.
  ASSERT_TRUE(Prefs::Open(dataDir_.string()));
  Resources::SetRoot(assetsDir_);
  setenv("TZ", "UTC0", 1);
  tzset();
  unsetenv(AdjustSdk::kSecretEnvironmentVariable);
  Network::SetReachabilityOverride(NetworkReachability::ViaLocalArea);
  // Drops SDK state left by an earlier test in the same process. It comes before the capture is
  // made, so nothing logged by the reset shows up in the test's lines.
  ShutdownSdks();
  Time::set_timeScale(1.f);
  log_ = std::make_unique<LogCapture>();
}

void ServicesTest::TearDown() {
  // The world goes first, while the SDKs, the log capture and the preferences its objects may use
  // are still there. Unlike QuitApp, no quit message is sent.
  world_.reset();
  ShutdownSdks();
  log_.reset();
  Prefs::Close();
  DataDir::Set("");
  Network::SetReachabilityOverride(std::nullopt);
  Time::set_timeScale(1.f);
  fs::remove_all(dir_);
}

void ServicesTest::WriteAsset(const std::string& path, const std::string& json) {
  fs::path file = assetsDir_ / (path + ".json");
  fs::create_directories(file.parent_path());
  // The temporary stream closes at the end of the statement, so the file is complete on return. A
  // second write to the same path replaces the first.
  std::ofstream(file) << json;
}

// The environment text goes into the JSON unescaped, so it must not contain quotes or backslashes.
void ServicesTest::WriteAppConfiguration(bool consentFlow, bool popup, const std::string& environment) {
  WriteAsset("OrvoConfigs/AppConfiguration",
             Str(R"({"type": "OrvoAppConfiguration", "Environment": ")", environment,
                 R"(", "UseConsentFlow": )", consentFlow ? "true" : "false", R"(, "ShowPrePermissionPopup": )",
                 popup ? "true" : "false", "}"));
}

// Files are only written, not removed: a flag that is false leaves an earlier file in place, so a
// second call cannot withdraw a module.
void ServicesTest::WriteServiceAssets(const ServiceAssets& a) {
  if (a.appConfiguration) WriteAppConfiguration(a.consentFlow, a.popup, a.environment);
  if (a.attribConfiguration)
    WriteAsset("OrvoConfigs/AdjustAttribConfiguration",
               Str(R"({"type": "AdjustAttribConfiguration", "AppToken": "apptok", "AdjustEvents": )", a.adjustEvents,
                   R"(, "SecretId": 0, "Info1": 0, "Info2": 0, "Info3": 0, "Info4": 0, "LogLevel": "Verbose",)",
                   R"( "BypassAppSecret": )", a.bypassAppSecret ? "true" : "false", "}"));
  WriteAsset("templates/PrePermissionPopup", R"({
    "name": "PrePermissionPopup", "transform": {"type": "RectTransform"},
    "components": [{"type": "Canvas"},
                   {"type": "PrePermissionPopup", "_animParent": {"ref": "Panel"},
                    "_noButton": {"ref": "Panel/No", "component": "Button"},
                    "_yesButton": {"ref": "Panel/Yes", "component": "Button"},
                    "_openAnim": [[0, 0], [1, 1]], "_closeAnim": [[0, 1], [1, 0]],
                    "_text": {"ref": "Panel/Message", "component": "Text"},
                    "_tmpText": {"ref": "Panel/Detail", "component": "Text"}}],
    "children": [{"name": "Panel", "transform": {"type": "RectTransform"}, "children": [
      {"name": "Message", "transform": {"type": "RectTransform"}, "components": [{"type": "Text", "text": "Allow?"}]},
      {"name": "Detail", "transform": {"type": "RectTransform"}, "components": [{"type": "Text", "text": "Details"}]},
      {"name": "No", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}, {"type": "Button"}]},
      {"name": "Yes", "transform": {"type": "RectTransform"}, "components": [{"type": "Image"}, {"type": "Button"}]}]}]})");
  // Extra fields start with their own comma because they follow the type. With none,
  // AnalyticsManager gives {"components": [{"type": "AnalyticsManager"}]}.
  auto module = [this](bool on, const std::string& name, const std::string& fields = "") {
    if (on) WriteAsset("Initializers/" + name, Str(R"({"components": [{"type": ")", name, "\"", fields, "}]}"));
  };
  module(a.consent, "ConsentInitializer", R"(, "prePermissionPopup": {"asset": "templates/PrePermissionPopup"})");
  module(a.analytics, "AnalyticsManager");
  module(a.adjust, "AdjustInitializer");
  module(a.facebook, "FacebookInitializer");
  module(a.firebase, "FirebaseInitializer");
  for (const char* p : {"AdjustAnalyticsProvider", "FacebookAnalyticsProvider", "FirebaseAnalyticsProvider"})
    WriteAsset(Str("AnalyticsProviders/", p), Str(R"({"components": [{"type": ")", p, R"("}]})"));
}

OrvoCore* ServicesTest::StartApp() {
  if (world_) QuitApp();
  world_ = std::make_unique<World>();
  auto* go = new GameObject("OrvoCore");
  return go->AddComponent<OrvoCore>();
}

// Preferences, assets and captured log lines stay, so a following StartApp sees what this run
// saved. A second call in a row does nothing.
void ServicesTest::QuitApp() {
  if (!world_) return;
  world_->SendApplicationQuit();
  world_.reset();
  ShutdownSdks();
}

void ServicesTest::Tick(int frames, float seconds) {
  for (int i = 0; i < frames; ++i) world_->Tick(seconds);
}

// The wait comes before the frame, so results the SDK threads post are there for that frame to
// handle. Work started during the last frame is not waited for.
void ServicesTest::Settle(int frames) {
  for (int i = 0; i < frames; ++i) {
    AdjustSdk::WaitIdle();
    FacebookSdk::WaitIdle();
    FirebaseSdk::WaitIdle();
    world_->Tick(1.f / 60.f);
  }
}

bool ServicesTest::TickUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Settle();
  }
  // The last frame may have met the condition, so it is checked once more. The default 600 frames
  // cover 10 seconds of world time, while clock_ stands still.
  return done();
}

std::vector<std::string> ServicesTest::PlaceholderEvents() const {
  static const std::string prefix = "[Analytics Event]: ";
  std::vector<std::string> out;
  // Only a prefix at position 0 counts; a line that merely mentions it further in is left out.
  for (const LogEntry& e : log_->entries())
    if (e.message.rfind(prefix, 0) == 0) out.push_back(e.message.substr(prefix.size()));
  return out;
}

std::vector<std::string> ServicesTest::Lines() const {
  std::vector<std::string> out;
  for (const LogEntry& e : log_->entries()) out.push_back(e.message);
  return out;
}

}  // namespace ih::testing
