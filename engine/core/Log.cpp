/*
 * Writes each message to the console and hands a copy to the registered sinks, all under one
 * mutex, so messages from different threads don't interleave. LogCapture is built on this: it
 * registers a sink that appends to its own list, which the query methods read under a second
 * mutex. A write takes the log's mutex first and the capture's second.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace ih {

namespace {
struct LogState {
  std::mutex mutex;
  bool console = true;
  int nextId = 1;
  std::vector<std::pair<int, std::function<void(const LogEntry&)>>> sinks;
};
LogState& State() {
  static LogState s;
  return s;
}
}  // namespace

namespace Log {
void Write(LogLevel level, std::string_view message) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  if (s.console) {
    FILE* out = level == LogLevel::Info ? stdout : stderr;
    const char* prefix = level == LogLevel::Info ? "" : (level == LogLevel::Warning ? "warning: " : "error: ");
    // A string_view need not end in a null, so the length is passed as the precision.
    std::fprintf(out, "%s%.*s\n", prefix, static_cast<int>(message.size()), message.data());
    std::fflush(out);
  }
  if (!s.sinks.empty()) {
    LogEntry e{level, std::string(message)};
    // Sinks run with the mutex held, so a sink must not log, add or remove sinks: std::mutex isn't
    // recursive.
    for (auto& [id, sink] : s.sinks) sink(e);
  }
}
void Info(std::string_view m) { Write(LogLevel::Info, m); }
void Warning(std::string_view m) { Write(LogLevel::Warning, m); }
void Error(std::string_view m) { Write(LogLevel::Error, m); }
void SetConsole(bool on) {
  std::lock_guard lock(State().mutex);
  State().console = on;
}
bool Console() {
  std::lock_guard lock(State().mutex);
  return State().console;
}
int AddSink(std::function<void(const LogEntry&)> sink) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  int id = s.nextId++;
  s.sinks.emplace_back(id, std::move(sink));
  return id;
}
void RemoveSink(int id) {
  LogState& s = State();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.sinks, [id](auto& p) { return p.first == id; });
}
}  // namespace Log

struct LogCapture::Impl {
  mutable std::mutex mutex;
  std::vector<LogEntry> entries;
};

LogCapture::LogCapture() : impl_(new Impl) {
  id_ = Log::AddSink([impl = impl_](const LogEntry& e) {
    std::lock_guard lock(impl->mutex);
    impl->entries.push_back(e);
  });
}
LogCapture::~LogCapture() {
  // Removal waits for any write in progress, so no sink call can still be using impl_ when it is
  // deleted.
  Log::RemoveSink(id_);
  delete impl_;
}
std::vector<LogEntry> LogCapture::entries() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->entries;
}
bool LogCapture::Contains(std::string_view text) const {
  std::lock_guard lock(impl_->mutex);
  return std::any_of(impl_->entries.begin(), impl_->entries.end(),
                     [&](const LogEntry& e) { return e.message.find(text) != std::string::npos; });
}
// Counts whole-message matches, unlike Contains, which accepts a substring.
int LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(impl_->mutex);
  return static_cast<int>(
      std::count_if(impl_->entries.begin(), impl_->entries.end(), [&](const LogEntry& e) { return e.message == text; }));
}
void LogCapture::Clear() {
  std::lock_guard lock(impl_->mutex);
  impl_->entries.clear();
}

}  // namespace ih
