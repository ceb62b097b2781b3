#include "app/InterruptWatch.h"

#include <unistd.h>

#include <csignal>

#include "app/CommandLine.h"

namespace ih {

namespace {
std::atomic<InterruptWatch*> gWatch{nullptr};

void OnSignal(int) {
  InterruptWatch* w = gWatch.load();
  if (!w) _exit(kExitInterrupted);
  if (w->interrupted()) _exit(kExitInterrupted);  // asked twice: no more waiting
  w->Interrupt();
}
}  // namespace

InterruptWatch::InterruptWatch(std::chrono::milliseconds grace, std::function<void(int)> quit)
    : grace_(grace), quit_(std::move(quit)), thread_([this] { Watch(); }) {}

InterruptWatch::~InterruptWatch() {
  {
    std::lock_guard lock(mutex_);
    over_ = true;
  }
  wake_.notify_all();
  thread_.join();
  InterruptWatch* self = this;
  gWatch.compare_exchange_strong(self, nullptr);
}

void InterruptWatch::InstallSignalHandlers() {
  gWatch = this;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
}

void InterruptWatch::Interrupt() {
  stop_ = true;
  // A signal handler may not take the mutex; the watch polls this flag while it waits.
  posted_ = true;
}

void InterruptWatch::Watch() {
  std::unique_lock lock(mutex_);
  // Wait for the interrupt (polled: a handler can only set flags) or the end of the run.
  while (!over_ && !posted_) wake_.wait_for(lock, std::chrono::milliseconds(20));
  if (over_) return;
  if (wake_.wait_for(lock, grace_, [this] { return over_; })) return;
  quit_(kExitInterrupted);
}

}  // namespace ih
