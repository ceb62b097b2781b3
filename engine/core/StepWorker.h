#pragma once
// One persistent helper thread for the fixed step: the main thread hands it a job, does its own share,
// then waits for it. The thread is made on the first job and parks on a futex between jobs (no spinning,
// so a one- or two-core machine loses nothing while it waits); handing over and joining allocate nothing.
//
// The job must touch only data no main-thread code touches until Wait returns. An exception thrown by
// the job is kept and rethrown by Wait on the main thread.
#include <atomic>
#include <cstdint>
#include <exception>
#include <thread>

namespace ih {

class StepWorker {
 public:
  using Job = void (*)(void* context);

  StepWorker() = default;
  ~StepWorker();
  StepWorker(const StepWorker&) = delete;
  StepWorker& operator=(const StepWorker&) = delete;

  // Starts `job(context)` on the helper thread. One job at a time: the previous one must have been waited for.
  void Run(Job job, void* context);
  // Blocks until the job handed to Run has finished; rethrows what it threw. Returns at once without a job.
  void Wait();
  bool busy() const { return pending_; }
  // Whether the helper thread exists (it is made by the first Run).
  bool started() const { return thread_.joinable(); }
  std::thread::id threadId() const { return thread_.get_id(); }

 private:
  void Loop();

  std::thread thread_;
  Job job_ = nullptr;
  void* context_ = nullptr;
  std::exception_ptr error_;
  // Bumped by the main thread to hand over a job (or to stop); the helper bumps done_ to the same value.
  std::atomic<uint32_t> posted_{0};
  std::atomic<uint32_t> done_{0};
  bool stopping_ = false;
  bool pending_ = false;
};

}  // namespace ih
