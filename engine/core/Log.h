#pragma once
// Plain-text log lines at three levels. Thread-safe: outside SDK callbacks may log from their threads.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace ih {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string message;
};

namespace Log {
void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
void Write(LogLevel level, std::string_view message);

// Console output on/off (tests keep it quiet; the headless runner keeps it on).
void SetConsole(bool on);
bool Console();

// Extra sinks, e.g. a test capture. Returns an id for RemoveSink.
int AddSink(std::function<void(const LogEntry&)> sink);
void RemoveSink(int id);
}  // namespace Log

// Collects every log line while alive.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  std::vector<LogEntry> entries() const;
  bool Contains(std::string_view text) const;  // any line containing text
  int Count(std::string_view text) const;      // lines equal to text
  void Clear();

 private:
  int id_;
  struct Impl;
  Impl* impl_;
};

// Concatenates anything streamable: Str("RESOLUTION set to: ", w, " : ", h).
template <typename... Args>
std::string Str(const Args&... args) {
  std::ostringstream os;
  (os << ... << args);
  return os.str();
}

}  // namespace ih
