// Two headless runs of the game with one data directory: sessions counted across runs and every
// recording kept in order. Needs the game executable; skipped when it has not been built.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/reflect/Json.h"
#include "engine/prefs/Prefs.h"
#include "engine/testing/GameProcess.h"
#include "engine/testing/ScratchDir.h"
#include "services/sdk/SdkSupport.h"

namespace ih {
namespace {

namespace fs = std::filesystem;
using testing::GameIsBuilt;
using testing::RunGame;

TEST(HeadlessRuns, TwoRunsCountTwoSessionsAndRecordTheEventsOfBoth) {
  if (!GameIsBuilt()) GTEST_SKIP() << "the game executable is not built";
  const fs::path data = testing::ScratchDir("services-headless-runs");
  const auto [code1, out1] = RunGame("--headless --seconds 5 --seed 1 --data-dir " + data.string());
  ASSERT_EQ(code1, 0) << out1;
  const auto [code2, out2] = RunGame("--headless --seconds 5 --seed 1 --data-dir " + data.string());
  ASSERT_EQ(code2, 0) << out2;
  // The first run asks for consent and nobody answers; the second, on the same day, does not ask.
  EXPECT_NE(out1.find("[ORVO][CONSENT] Opening pre-permission popup."), std::string::npos) << out1;
  EXPECT_EQ(out2.find("Opening pre-permission popup"), std::string::npos) << out2;
  EXPECT_NE(out2.find("[ORVO] All modules are initialized. Module Count: 5"), std::string::npos) << out2;

  Log::SetConsole(false);
  ASSERT_TRUE(Prefs::Open(data.string()));
  EXPECT_EQ(Prefs::GetInt("orvo-sdk-session-count"), 2);
  EXPECT_EQ(Prefs::GetInt("orvo-retention-d0-reported"), 1);
  Prefs::Close();

  for (const char* sdk : {"facebook", "firebase"}) {
    SCOPED_TRACE(sdk);
    std::vector<std::string> events;
    for (const Json& j : SdkRecorder::ReadLines(SdkRecorder::FileFor(data.string(), sdk))) {
      if (j["kind"] != "event") continue;
      std::string e = j["name"];
      if (j["parameters"].is_object() && j["parameters"].contains("sessionCount"))
        e += ":" + j["parameters"]["sessionCount"].get<std::string>();
      events.push_back(e);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"NewSession:1", "retention_0", "SessionTimeQuit:1", "NewSession:2",
                                                "SessionTimeQuit:2"}));
  }
  // Adjust starts only after consent, so only the second run reached it; its table maps none of these events.
  bool adjustStarted = false;
  for (const Json& j : SdkRecorder::ReadLines(SdkRecorder::FileFor(data.string(), "adjust")))
    adjustStarted = adjustStarted || j["kind"] == "session";
  EXPECT_TRUE(adjustStarted);
}

}  // namespace
}  // namespace ih
