#include "engine/core/StepWorker.h"

namespace ih {

StepWorker::~StepWorker() {
  if (!thread_.joinable()) return;
  Wait();
  stopping_ = true;
  posted_.fetch_add(1, std::memory_order_release);
  posted_.notify_one();
  thread_.join();
}

void StepWorker::Run(Job job, void* context) {
  if (pending_) Wait();
  job_ = job;
  context_ = context;
  error_ = nullptr;
  pending_ = true;
  if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  // Release: the job, its context and everything the main thread wrote before are visible to the helper.
  posted_.fetch_add(1, std::memory_order_release);
  posted_.notify_one();
}

void StepWorker::Wait() {
  if (!pending_) return;
  const uint32_t target = posted_.load(std::memory_order_relaxed);
  // Acquire: what the job wrote is visible here once done_ reaches the posted count.
  for (uint32_t seen = done_.load(std::memory_order_acquire); seen != target; seen = done_.load(std::memory_order_acquire))
    done_.wait(seen, std::memory_order_acquire);
  pending_ = false;
  if (error_) {
    std::exception_ptr e = error_;
    error_ = nullptr;
    std::rethrow_exception(e);
  }
}

void StepWorker::Loop() {
  uint32_t handled = 0;
  for (;;) {
    uint32_t posted = posted_.load(std::memory_order_acquire);
    while (posted == handled) {
      posted_.wait(posted, std::memory_order_acquire);
      posted = posted_.load(std::memory_order_acquire);
    }
    handled = posted;
    if (stopping_) return;
    try {
      job_(context_);
    } catch (...) {
      error_ = std::current_exception();
    }
    done_.store(handled, std::memory_order_release);
    done_.notify_one();
  }
}

}  // namespace ih
