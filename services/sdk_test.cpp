// The SDK stand-ins' own machinery: the worker thread, the recordings and the app secret setting.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/Json.h"
#include "services/sdk/AdjustSdk.h"
#include "services/sdk/FacebookSdk.h"
#include "services/sdk/SdkSupport.h"
#include "services/testing/ServiceTestKit.h"

namespace ih {
namespace {

using ::testing::ElementsAre;
using testing::ServicesTest;

// No world exists here, so nothing ends a frame; `WaitIdle` itself moves the posted jobs to the
// thread's queue and blocks until they have run. That wait is also what makes it correct to read
// `order` and `ranOn` here without a lock.
TEST(SdkWorker, RunsJobsInOrderOnItsOwnThreadAndStartsAgainAfterAStop) {
  SdkWorker worker;
  std::vector<int> order;
  std::thread::id ranOn;
  for (int i = 0; i < 5; ++i)
    worker.Post([&, i] {
      order.push_back(i);
      ranOn = std::this_thread::get_id();
    });
  worker.WaitIdle();
  EXPECT_THAT(order, ElementsAre(0, 1, 2, 3, 4));
  EXPECT_NE(ranOn, std::this_thread::get_id());

  // `Stop` moves the thread out of the worker, so the next wait finds none joinable and starts
  // another under the new generation number.
  worker.Stop();
  worker.Post([&] { order.push_back(5); });
  worker.WaitIdle();
  EXPECT_EQ(order.back(), 5);
}

// What the SDKs finish must land at the same point of the same frame however the threads are
// scheduled: posted jobs wait for the end of the frame, then run worker by worker in the order the
// workers were made, and what they post waits for the next frame.
TEST(SdkWorker, PostedJobsRunAtTheEndOfTheFrameOneWorkerAfterAnother) {
  World world;
  SdkWorker first, second;
  std::vector<std::string> order;
  // Posting to `second` before `first` shows that construction order decides which worker goes
  // first, not the order of the posts.
  second.Post([&] { order.push_back("second 1"); });
  first.Post([&] { order.push_back("first 1"); });
  second.Post([&] { order.push_back("second 2"); });
  // `second` runs after `first`, so "second 3" is already in its posted list when its turn comes.
  // It still waits, because the number to let go (2 for `second`) was counted before any job ran.
  first.Post([&] {
    order.push_back("first 2");
    second.Post([&] { order.push_back("second 3"); });
  });
  world.Tick(1.f / 60.f);
  EXPECT_THAT(order, ElementsAre("first 1", "first 2", "second 1", "second 2"));
  world.Tick(1.f / 60.f);
  EXPECT_THAT(order, ElementsAre("first 1", "first 2", "second 1", "second 2", "second 3"));
}

// Separators may be mixed with surrounding white space, but the count must be exactly five; the
// twenty-digit number is rejected because it does not fit in an `int64_t`.
TEST(AdjustAppSecret, ReadsFiveWholeNumbers) {
  struct Case {
    const char* text;
    bool ok;
  };
  const std::vector<Case> cases = {
      {"1 2 3 4 5", true},   {"1,2,3,4,5", true},     {" 1:2:3:4:5\n", true}, {"-1 2 3 4 5", true},
      {"1 2 3 4", false},    {"1 2 3 4 5 6", false},  {"1 2 x 4 5", false},   {"0 0 0 0 0", false},
      {"", false},           {"1 2 3 4 99999999999999999999", false},
  };
  for (const Case& c : cases) {
    auto s = AdjustAppSecret::Parse(c.text);
    EXPECT_EQ(s.has_value(), c.ok) << "'" << c.text << "'";
    if (s && c.ok && std::string(c.text) == "1 2 3 4 5") {
      EXPECT_EQ(s->secretId, 1);
      EXPECT_EQ(s->info4, 5);
    }
  }
}

class SdkRecordingTest : public ServicesTest {};

TEST_F(SdkRecordingTest, LinesCarryNameValueParametersAndTheServiceClockTime) {
  clock_.SetUtc("2024-05-01 12:34:56");
  // A sum of zero and no sum must stay distinguishable: 0.f is recorded as 0.0, while `nullopt`
  // becomes null. The lines are compared as text, so the order of the keys in `Record` matters
  // too.
  FacebookSdk::LogAppEvent("NewSession", 0.f, FacebookParameters{{"sessionCount", "1"}});
  clock_.Advance(0.25);
  FacebookSdk::LogAppEvent("Coins", std::nullopt, std::nullopt);
  const std::string file = SdkRecorder::FileFor(dataDir_.string(), "facebook");
  EXPECT_EQ(FacebookSdk::RecordingPath(), file);
  auto lines = SdkRecorder::ReadLines(file);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].dump(),
            R"({"kind":"event","name":"NewSession","value":0.0,"parameters":{"sessionCount":"1"},)"
            R"("time":"2024-05-01T12:34:56.000Z"})");
  EXPECT_EQ(lines[1].dump(), R"({"kind":"event","name":"Coins","value":null,"parameters":null,"time":"2024-05-01T12:34:56.250Z"})");
}

// The shutdown closes the file; the next event opens it again in append mode, so the earlier line
// survives.
TEST_F(SdkRecordingTest, ARecordingGrowsAcrossRestartsOfTheSdk) {
  AdjustSdk::TrackEvent(AdjustEvent("first"));
  AdjustSdk::Shutdown();
  AdjustSdk::TrackEvent(AdjustEvent("second"));
  std::vector<std::string> names;
  for (const Json& j : SdkRecorder::ReadLines(SdkRecorder::FileFor(dataDir_.string(), "adjust")))
    names.push_back(j["name"]);
  EXPECT_THAT(names, ElementsAre("first", "second"));
}

TEST_F(SdkRecordingTest, AnAdjustStartIsHeldUntilReleasedAndCallsBackOffTheMainThread) {
  // The hold has to be in place before `Start`, or the wait below would let the start finish.
  AdjustSdk::HoldStartup(true);
  std::thread::id calledOn;
  AdjustConfig config("tok", AdjustEnvironment::Sandbox, false);
  config.SetSessionSuccessDelegate([&](const AdjustSessionSuccess&) { calledOn = std::this_thread::get_id(); });
  AdjustSdk::Start(config);
  // This wait has to return although the start is held, so a held start must not count as
  // unfinished work.
  AdjustSdk::WaitIdle();
  EXPECT_FALSE(AdjustSdk::IsEnabled());
  AdjustSdk::ReleaseStartup();
  AdjustSdk::WaitIdle();
  EXPECT_TRUE(AdjustSdk::IsEnabled());
  // A default thread id means the callback never ran; without this check the next one would pass
  // for that reason alone.
  EXPECT_NE(calledOn, std::thread::id());
  EXPECT_NE(calledOn, std::this_thread::get_id());
  // A second start changes nothing.
  AdjustSdk::Start(config);
  // Lets anything the second start might have posted run before the sessions are counted.
  AdjustSdk::WaitIdle();
  int starts = 0;
  for (const Json& j : SdkRecorder::ReadLines(AdjustSdk::RecordingPath())) starts += j["kind"] == "session";
  EXPECT_EQ(starts, 1);
}

namespace fs = std::filesystem;

std::vector<std::string> RecordedNames(const fs::path& file) {
  std::vector<std::string> names;
  for (const Json& j : SdkRecorder::ReadLines(file.string())) names.push_back(j["name"]);
  return names;
}

int WarningsContaining(const LogCapture& log, const std::string& text) {
  int n = 0;
  for (const LogEntry& e : log.entries())
    n += e.level == LogLevel::Warning && e.message.find(text) != std::string::npos;
  return n;
}

TEST_F(SdkRecordingTest, ARecordingThatCannotBeWrittenIsReportedOnceAndPickedUpAgain) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& file)> fail, heal;
    const char* why;
  };
  const Case cases[] = {
      {"a full disk",
       [](const fs::path& f) {
         // Opening /dev/full succeeds and each write fails with ENOSPC, so this case fails in the
         // write loop, whereas the other one already fails when the file is opened.
         fs::create_directories(f.parent_path());
         fs::create_symlink("/dev/full", f);
       },
       [](const fs::path& f) { fs::remove(f); }, "No space left on device"},
      {"a file where the folder should be",
       [](const fs::path& f) { std::ofstream(f.parent_path()) << "not a folder"; },
       [](const fs::path& f) { fs::remove(f.parent_path()); }, "Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SdkRecorder recorder("probe");
    const fs::path file = SdkRecorder::FileFor(dataDir_.string(), "probe");
    // Each case builds its own obstacle at or below the folder's path, so nothing may be left
    // there beforehand.
    fs::remove_all(file.parent_path());
    c.fail(file);
    LogCapture log;
    // Each call tries to open and write afresh, but `failing_` stays set after the first failure
    // and keeps the later ones quiet.
    for (const char* name : {"lost1", "lost2", "lost3"}) recorder.Record("event", name, Json(), Json());
    EXPECT_EQ(WarningsContaining(log, "[probe] Cannot write"), 1);
    EXPECT_EQ(WarningsContaining(log, file.string()), 1);
    EXPECT_EQ(WarningsContaining(log, c.why), 1);

    // The failed attempts left no descriptor open, so the next `Record` opens the path again and
    // finds what is there now, creating the folder if needed.
    c.heal(file);
    recorder.Record("event", "kept", Json(), Json());
    EXPECT_TRUE(log.Contains("[probe] The recording " + file.string() + " is written again"));
    EXPECT_EQ(RecordedNames(file), std::vector<std::string>{"kept"});
    recorder.Close();
    fs::remove_all(file.parent_path());
  }
}

// The process's file size limit stands in for a disk that fills up in the middle of a line.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(uintmax_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Writing past the limit raises SIGXFSZ, which ends the process by default; when ignored, the
    // write fails with EFBIG instead. It is ignored before the limit drops.
    old_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit is lowered; an unprivileged process could not raise the hard one again.
    limit.rlim_cur = static_cast<rlim_t>(bytes);
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back first, so it is never in force with the old signal handling restored.
    // Both are process-wide, so keep the scope short.
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_);
  }

 private:
  rlimit saved_{};
  void (*old_)(int) = nullptr;
};

TEST_F(SdkRecordingTest, ALineCutOffByAFullDiskLeavesOnlyWholeLines) {
  SdkRecorder recorder("probe");
  recorder.Record("event", "first", Json(), Json());
  const fs::path file = SdkRecorder::FileFor(dataDir_.string(), "probe");
  const uintmax_t size = fs::file_size(file);
  LogCapture log;
  {
    FileSizeLimit full(size + 10);  // room for part of the next line only
    // The first write stores 10 bytes and the next one fails, so `Record` truncates the file back
    // to `size`. "third" reopens it and goes the same way without a second warning.
    recorder.Record("event", "second", Json(), Json());
    recorder.Record("event", "third", Json(), Json());
  }
  EXPECT_EQ(fs::file_size(file), size);
  EXPECT_EQ(WarningsContaining(log, "[probe] Cannot write to the recording"), 1);
  // With the limit lifted this line is written whole, which clears `failing_` and lets the next
  // failure warn again.
  recorder.Record("event", "fourth", Json(), Json());
  {
    // "fourth" made the file longer, so the limit is worked out from its present size.
    FileSizeLimit full(fs::file_size(file) + 10);
    recorder.Record("event", "fifth", Json(), Json());
  }
  EXPECT_EQ(WarningsContaining(log, "[probe] Cannot write to the recording"), 2);  // a new run of failures
  // `ReadLines` skips broken lines, and a leftover piece of "second" would have spoilt "fourth" as
  // well, so finding "fourth" shows the cut was undone.
  EXPECT_EQ(RecordedNames(file), (std::vector<std::string>{"first", "fourth"}));
}

}  // namespace
}  // namespace ih
