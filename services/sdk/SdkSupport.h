#pragma once
// Shared by the SDK stand-ins: the worker thread an SDK finishes its asynchronous work on, and the
// recorder that writes everything an SDK would have sent as one JSON line in
// <data dir>/analytics/<sdk>.jsonl. Nothing leaves the machine.
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/reflect/Json.h"

namespace ih {

// Runs posted jobs in order on one thread of its own, started when the first job is let go. A posted job
// waits for the end of the frame: the frame loop lets every worker's jobs go there, one worker after
// another, and waits until they have run (`RunPostedJobs`). What an SDK finishes, and what its callbacks
// log or start, thus lands at a fixed point of a fixed frame however busy the machine is, and a seeded
// run replays exactly; the work itself still happens off the main thread, as a real SDK's does.
class SdkWorker {
 public:
  SdkWorker();
  ~SdkWorker();
  SdkWorker(const SdkWorker&) = delete;
  SdkWorker& operator=(const SdkWorker&) = delete;

  void Post(std::function<void()> job);
  // Returns once every job posted so far, and every job those post here, has run (tests and tools
  // without a frame loop; never from a job).
  void WaitIdle();
  // Drops the jobs not yet started, waits for the running one and joins the thread. Posting again
  // starts a new thread.
  void Stop();

  // Lets go of the jobs posted to every worker before this call and returns once they have run;
  // jobs they post, to any worker, wait for the next call. Main thread. Costs one atomic load when
  // nothing is posted.
  static void RunPostedJobs();

 private:
  void Run(uint64_t generation);
  // Moves up to `limit` posted jobs to the thread's queue and waits until it is empty. False when none
  // were moved.
  bool RunPosted(std::unique_lock<std::mutex>& lock, size_t limit);
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> posted_;  // waiting for the end of the frame
  std::deque<std::function<void()>> jobs_;    // let go: the thread runs these
  uint64_t generation_ = 0;  // a thread runs while this is the value it started with
  bool busy_ = false;
  std::thread thread_;
  std::thread::id threadId_;
};

class SdkRecorder {
 public:
  explicit SdkRecorder(std::string sdkName) : sdk_(std::move(sdkName)) {}
  ~SdkRecorder() { Close(); }
  SdkRecorder(const SdkRecorder&) = delete;
  SdkRecorder& operator=(const SdkRecorder&) = delete;

  // Resolves and opens the file. Called from the main thread when the SDK starts, because finding
  // the data directory is not thread-safe; Record opens lazily if nothing did.
  void Open();
  // Appends {"kind", "name", "value", "parameters"} as given plus "time" (UTC, ISO 8601, from the
  // service clock), as one write. A line that cannot be written (full disk, unwritable folder) is
  // dropped with a warning, once per run of failures, and the file keeps only whole lines; the file
  // is opened again at the next line.
  void Record(const std::string& kind, const std::string& name, Json value, Json parameters);
  void Close();
  std::string path();

  static std::string FileFor(const std::string& dataDir, const std::string& sdkName);
  // Every line of a recording (tests and tools); lines that are not JSON are skipped.
  static std::vector<Json> ReadLines(const std::string& file);
  static std::string IsoUtcNow();

 private:
  bool OpenLocked();
  void FailedLocked(const std::string& what, int sysErrno);
  std::mutex mutex_;
  std::string sdk_;
  std::string path_;
  int fd_ = -1;
  bool failing_ = false;  // the last line was not written; said once until one is
};

}  // namespace ih
