#pragma once
// What the service layer's tests share: a private data directory, preferences store and assets folder
// per test, a clock the test moves, and app starts (a world with a core) that can be repeated.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "services/OrvoCore.h"
#include "services/ServiceClock.h"

namespace ih::testing {

// A wall clock for the services that only moves when the test says so.
class TestClock {
 public:
  TestClock();
  ~TestClock();
  // "2024-05-01 23:50:00" in UTC.
  void SetUtc(const std::string& text);
  void Advance(double seconds);
  ServiceClock::TimePoint now() const;
  static ServiceClock::TimePoint ParseUtc(const std::string& text);

 private:
  std::atomic<int64_t> ns_{0};
};

// What WriteServiceAssets puts in the test's assets folder.
struct ServiceAssets {
  bool appConfiguration = true;
  bool consentFlow = true;
  bool popup = false;
  std::string environment = "Production";
  bool attribConfiguration = true;
  // The Adjust table, as JSON.
  std::string adjustEvents = R"([{"EventId": "retention_0", "AdjustEventToken": "tokr00"},
                                 {"EventId": "Level-Up", "AdjustEventToken": "toklvu"},
                                 {"EventId": "Level_Started_1", "AdjustEventToken": "tokls1"}])";
  bool bypassAppSecret = false;
  // Which of the five modules go into "Initializers".
  bool consent = true, analytics = true, adjust = true, facebook = true, firebase = true;
};

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A file under this test's assets folder ("Initializers/A" → Initializers/A.json).
  void WriteAsset(const std::string& path, const std::string& json);
  // The shipped-like configuration records; `consentFlow` and `popup` set the two flags.
  void WriteAppConfiguration(bool consentFlow, bool popup, const std::string& environment = "Production");
  // The service layer's modules, providers, configuration records and a small popup template.
  void WriteServiceAssets(const ServiceAssets& a = {});

  // A new world with an OrvoCore root object, as the boot scene makes it. Ends the previous app first.
  OrvoCore* StartApp();
  // Quit reaches the behaviours, then the world and the SDKs go, as when the process ends.
  void QuitApp();

  void Tick(int frames = 1, float seconds = 1.f / 60.f);
  // Lets the SDK threads finish what they were given, then runs a frame so posted work is done.
  void Settle(int frames = 1);
  // Frames (settling the SDKs each time) until `done` holds; false after `maxFrames`.
  bool TickUntil(const std::function<bool()>& done, int maxFrames = 600);

  // The event lines the analytics placeholder wrote, without their "[Analytics Event]: " prefix.
  std::vector<std::string> PlaceholderEvents() const;
  std::vector<std::string> Lines() const;  // every log line, in order
  int CountLines(const std::string& text) const { return log_->Count(text); }
  bool HasLineContaining(const std::string& text) const { return log_->Contains(text); }
  void ClearLog() { log_->Clear(); }

  std::filesystem::path dir_;
  std::filesystem::path dataDir_;
  std::filesystem::path assetsDir_;
  TestClock clock_;
  std::unique_ptr<World> world_;
  std::unique_ptr<LogCapture> log_;
};

// Every SDK stand-in back to its first state.
void ShutdownSdks();

}  // namespace ih::testing
