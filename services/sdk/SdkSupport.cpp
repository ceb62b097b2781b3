/*
 * Runs an SDK's posted jobs on a background thread and appends its calls to a file as JSON lines.
 * One mutex guards the worker's state and is released while a job runs; a generation number tells
 * a thread that it has been stopped. The recorder opens its file on first use and keeps path,
 * handle and failure flag until it is closed, after which the next use resolves the path again.
 */
#include "engine/reflect/Json.h"
#include "services/sdk/SdkSupport.h"

#include <ctime>
#include <filesystem>
#include <fstream>

#include "engine/core/DataDir.h"
#include "engine/core/Log.h"
#include "services/ServiceClock.h"

namespace ih {

namespace fs = std::filesystem;

// ---- SdkWorker -----------------------------------------------------------------------------------

void SdkWorker::Post(std::function<void()> job) {
  std::lock_guard lock(mutex_);
  jobs_.push_back(std::move(job));
  if (!thread_.joinable()) {
    // The value is taken under the lock, so a Stop that comes before the thread first runs still
    // ends it: started with 0, it finds 1 and leaves.
    uint64_t generation = generation_;
    thread_ = std::thread([this, generation] { Run(generation); });
  }
  wake_.notify_one();
}

void SdkWorker::WaitIdle() {
  std::unique_lock lock(mutex_);
  // Inside a job busy_ is true, so waiting here would never end.
  if (std::this_thread::get_id() == threadId_) return;
  idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void SdkWorker::Stop() {
  std::thread t;
  {
    std::lock_guard lock(mutex_);
    ++generation_;
    jobs_.clear();
    t = std::move(thread_);
    wake_.notify_all();
  }
  // The join happens after the lock is released, because Run needs mutex_ to finish.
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

// ---- SdkRecorder ---------------------------------------------------------------------------------

std::string SdkRecorder::FileFor(const std::string& dataDir, const std::string& sdkName) {
  return (fs::path(dataDir) / "analytics" / (sdkName + ".jsonl")).string();
}

void SdkRecorder::Open() {
  std::lock_guard lock(mutex_);
  OpenLocked();
}

// The caller holds mutex_. After a failed open this returns false at once until Close resets
// failed_.
bool SdkRecorder::OpenLocked() {
  if (file_) return true;
  if (failed_) return false;
  if (path_.empty()) path_ = FileFor(DataDir::Path(), sdk_);
  std::error_code ec;
  fs::create_directories(fs::path(path_).parent_path(), ec);
  file_ = std::fopen(path_.c_str(), "a");
  if (!file_) {
    failed_ = true;  // said once; the SDK goes on without its recording
    Log::Warning(Str("[", sdk_, "] Cannot write the recording ", path_));
    return false;
  }
  return true;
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
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fflush(file_);
}

void SdkRecorder::Close() {
  std::lock_guard lock(mutex_);
  if (file_) std::fclose(file_);
  file_ = nullptr;
  failed_ = false;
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
