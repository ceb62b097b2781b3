#include "engine/reflect/Json.h"
#include "services/sdk/SdkSupport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "engine/core/DataDir.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "services/ServiceClock.h"

namespace ih {

namespace fs = std::filesystem;

// ---- SdkWorker -----------------------------------------------------------------------------------

namespace {
// Jobs posted to any worker and not yet let go: the frame's check is this one load.
std::atomic<int> gPostedJobs{0};

// Every live worker, in the order they were made (the SDKs' first use), which is the order their jobs
// run in at the end of a frame.
std::mutex& WorkersMutex() {
  static std::mutex m;
  return m;
}
std::vector<SdkWorker*>& Workers() {
  static std::vector<SdkWorker*> list;
  return list;
}
}  // namespace

SdkWorker::SdkWorker() {
  std::lock_guard lock(WorkersMutex());
  Workers().push_back(this);
}

SdkWorker::~SdkWorker() {
  Stop();
  std::lock_guard lock(WorkersMutex());
  std::erase(Workers(), this);
}

void SdkWorker::Post(std::function<void()> job) {
  std::lock_guard lock(mutex_);
  posted_.push_back(std::move(job));
  gPostedJobs.fetch_add(1, std::memory_order_release);
}

bool SdkWorker::RunPosted(std::unique_lock<std::mutex>& lock, size_t limit) {
  const size_t n = std::min(limit, posted_.size());
  if (n > 0) {
    for (size_t i = 0; i < n; ++i) jobs_.push_back(std::move(posted_[i]));
    posted_.erase(posted_.begin(), posted_.begin() + static_cast<std::ptrdiff_t>(n));
    gPostedJobs.fetch_sub(static_cast<int>(n), std::memory_order_acq_rel);
    if (!thread_.joinable()) {
      uint64_t generation = generation_;
      thread_ = std::thread([this, generation] { Run(generation); });
    }
    wake_.notify_one();
  }
  // A job that stops its own worker empties the queue; the wait still lasts until that job returns.
  idle_.wait(lock, [&] { return jobs_.empty() && !busy_; });
  return n > 0;
}

void SdkWorker::RunPostedJobs() {
  if (gPostedJobs.load(std::memory_order_acquire) == 0) return;
  // Copied out of the lock: a job may make the first worker of another SDK meanwhile. Workers go only
  // when the process ends, after every world. Reused buffers: the frame allocates nothing once warm.
  static std::vector<SdkWorker*> workers;
  static std::vector<size_t> counts;
  {
    std::lock_guard lock(WorkersMutex());
    workers = Workers();
  }
  // What is posted now runs now; what those jobs post, to any worker, waits for the next frame.
  counts.clear();
  for (SdkWorker* w : workers) {
    std::lock_guard lock(w->mutex_);
    counts.push_back(w->posted_.size());
  }
  for (size_t i = 0; i < workers.size(); ++i) {
    std::unique_lock lock(workers[i]->mutex_);
    workers[i]->RunPosted(lock, counts[i]);
  }
}

void SdkWorker::WaitIdle() {
  std::unique_lock lock(mutex_);
  if (std::this_thread::get_id() == threadId_) return;
  while (RunPosted(lock, SIZE_MAX)) {
  }
}

void SdkWorker::Stop() {
  std::thread t;
  {
    std::lock_guard lock(mutex_);
    ++generation_;
    gPostedJobs.fetch_sub(static_cast<int>(posted_.size()), std::memory_order_acq_rel);
    posted_.clear();
    jobs_.clear();
    t = std::move(thread_);
    wake_.notify_all();
    idle_.notify_all();
  }
  if (!t.joinable()) return;
  // A job that stops its own SDK cannot wait for itself; its thread ends when the job returns.
  if (t.get_id() == std::this_thread::get_id())
    t.detach();
  else
    t.join();
}

void SdkWorker::Run(uint64_t generation) {
  std::unique_lock lock(mutex_);
  threadId_ = std::this_thread::get_id();
  for (;;) {
    wake_.wait(lock, [&] { return generation_ != generation || !jobs_.empty(); });
    if (generation_ != generation) break;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    // Unlocked so that the job itself may call Post, which takes the same mutex.
    lock.unlock();
    job();
    lock.lock();
    busy_ = false;
    if (jobs_.empty()) idle_.notify_all();
  }
  // After a detach a newer thread may already have stored its own id here, and that one must stay.
  if (threadId_ == std::this_thread::get_id()) {
    threadId_ = {};
    busy_ = false;
  }
  // Stop may have cleared jobs that a WaitIdle caller was waiting for; without this it would sleep
  // on.
  idle_.notify_all();
}

// The SDKs' work of a frame lands after the scene load and before the preferences commit (1000), so
// what their callbacks save goes to disk in the same frame.
class SdkJobs final : public WorldSystem {
 public:
  explicit SdkJobs(World&) {}
  void OnEndOfFrame() override { SdkWorker::RunPostedJobs(); }
};
IH_WORLD_SYSTEM(SdkJobs, 500);

// ---- SdkRecorder ---------------------------------------------------------------------------------

std::string SdkRecorder::FileFor(const std::string& dataDir, const std::string& sdkName) {
  return (fs::path(dataDir) / "analytics" / (sdkName + ".jsonl")).string();
}

void SdkRecorder::Open() {
  std::lock_guard lock(mutex_);
  OpenLocked();
}

bool SdkRecorder::OpenLocked() {
  if (fd_ >= 0) return true;
  if (path_.empty()) path_ = FileFor(DataDir::Path(), sdk_);
  std::error_code ec;
  fs::create_directories(fs::path(path_).parent_path(), ec);
  fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    FailedLocked("Cannot write the recording " + path_, errno);
    return false;
  }
  return true;
}

void SdkRecorder::FailedLocked(const std::string& what, int sysErrno) {
  if (failing_) return;
  failing_ = true;
  Log::Warning(Str("[", sdk_, "] ", what, " (", std::error_code(sysErrno, std::generic_category()).message(),
                   "); events are not recorded until it can be written again"));
}

void SdkRecorder::Record(const std::string& kind, const std::string& name, Json value, Json parameters) {
  Json line = Json::object();
  line["kind"] = kind;
  line["name"] = name;
  line["value"] = std::move(value);
  line["parameters"] = std::move(parameters);
  line["time"] = IsoUtcNow();
  std::string text = line.dump() + "\n";
  std::lock_guard lock(mutex_);
  if (!OpenLocked()) return;
  struct stat before {};
  const bool sized = ::fstat(fd_, &before) == 0;
  size_t done = 0;
  int error = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (done == text.size()) {
    if (failing_) {
      failing_ = false;
      Log::Info(Str("[", sdk_, "] The recording ", path_, " is written again"));
    }
    return;
  }
  // A cut line would swallow the next one for a reader; the file goes back to its last whole line.
  if (done > 0 && sized && S_ISREG(before.st_mode)) (void)!::ftruncate(fd_, before.st_size);
  ::close(fd_);
  fd_ = -1;
  FailedLocked("Cannot write to the recording " + path_, error);
}

void SdkRecorder::Close() {
  std::lock_guard lock(mutex_);
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  failing_ = false;
  path_.clear();
}

std::string SdkRecorder::path() {
  std::lock_guard lock(mutex_);
  return path_;
}

std::vector<Json> SdkRecorder::ReadLines(const std::string& file) {
  std::vector<Json> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    Json j = Json::parse(line, nullptr, false);
    if (!j.is_discarded()) out.push_back(std::move(j));
  }
  return out;
}

std::string SdkRecorder::IsoUtcNow() {
  auto now = ServiceClock::Now();
  // Rounding down keeps the milliseconds within 0 to 999 even before 1970: -0.25 s gives second -1
  // and 750 ms.
  auto secs = std::chrono::floor<std::chrono::seconds>(now);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - secs).count();
  std::time_t t = std::chrono::system_clock::to_time_t(secs);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
                utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms));
  return buf;
}

}  // namespace ih
