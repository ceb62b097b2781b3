#pragma once
// Interrupts (SIGINT, SIGTERM) end a run at the next frame boundary, where the frame's progress has been
// committed. A frame or a load that does not reach that boundary within the grace time is not waited
// for: the process ends at once with the interrupted exit code, its saves as of the last whole frame
// (each frame's commit is a finished transaction on disk). A second interrupt ends it at once too.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace ih {

class InterruptWatch {
 public:
  using Clock = std::chrono::steady_clock;
  // `quit` ends the process when the grace time is over (tests pass their own); it runs on the watch's
  // thread.
  explicit InterruptWatch(std::chrono::milliseconds grace, std::function<void(int exitCode)> quit);
  ~InterruptWatch();  // the run is over: the watch stops
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  // Installs the signal handlers for this watch (one at a time).
  void InstallSignalHandlers();
  // What a signal does; callable from a handler (it only stores and posts).
  void Interrupt();
  bool interrupted() const { return stop_; }
  const std::atomic<bool>& stopFlag() const { return stop_; }

 private:
  void Watch();

  std::chrono::milliseconds grace_;
  std::function<void(int)> quit_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> posted_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool over_ = false;
  std::thread thread_;
};

}  // namespace ih
