/*
 * Runs initialisation on a worker thread and records app events and flags as they are reported.
 * Init captures its outcome and callback in a job, which is either posted at once or parked until
 * ReleaseStartup. Queries read the shared state directly, and Shutdown stops the worker before
 * resetting it.
 */
#include "engine/reflect/Json.h"
#include "services/sdk/FacebookSdk.h"

#include <atomic>
#include <mutex>

#include "services/sdk/SdkSupport.h"

namespace ih {

namespace {
// The mutex guards the plain fields; the atomic flags are read without it.
struct FacebookState {
  std::mutex mutex;
  SdkRecorder recorder{"facebook"};
  std::atomic<bool> initialized{false};
  std::atomic<bool> activated{false};
  bool failNext = false;
  bool hold = false;
  std::function<void()> heldInit;
  std::optional<bool> tracking;
  FacebookSdk::HideGameDelegate onHideGame;
  SdkWorker worker;  // last: stopped before the rest goes
};
FacebookState& State() {
  static FacebookState s;
  return s;
}
}  // namespace

void FacebookSdk::Init(InitDelegate onInitComplete, HideGameDelegate onHideGame) {
  FacebookState& s = State();
  std::lock_guard lock(s.mutex);
  s.onHideGame = std::move(onHideGame);
  s.recorder.Open();
  // Taken and cleared under the lock, so a requested failure affects one Init, fixed when it is
  // called and not when its job runs.
  bool fail = s.failNext;
  s.failNext = false;
  auto job = [fail, done = std::move(onInitComplete)] {
    // Set before the callback, which runs on failure too and so has to ask IsInitialized for the
    // outcome.
    if (!fail) State().initialized = true;
    if (done) done();
  };
  if (s.hold)
    s.heldInit = std::move(job);
  else
    s.worker.Post(std::move(job));
}

bool FacebookSdk::IsInitialized() { return State().initialized; }

void FacebookSdk::ActivateApp() {
  FacebookState& s = State();
  s.activated = true;
  s.recorder.Record("activate_app", "fb_mobile_activate_app", Json(), Json());
}

void FacebookSdk::SetAdvertiserTrackingEnabled(bool enabled) {
  FacebookState& s = State();
  {
    std::lock_guard lock(s.mutex);
    s.tracking = enabled;
  }
  s.recorder.Record("advertiser_tracking", "advertiser_tracking_enabled", enabled, Json());
}

void FacebookSdk::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                              const std::optional<FacebookParameters>& parameters) {
  // Absent parameters stay a null value, while an empty map becomes an empty object. In the same
  // way, a missing valueToSum is recorded as null and not as 0.
  Json params;
  if (parameters) {
    params = Json::object();
    for (const auto& [k, v] : *parameters) params[k] = v;
  }
  State().recorder.Record("event", name, valueToSum ? Json(*valueToSum) : Json(), std::move(params));
}

std::string FacebookSdk::RecordingPath() { return State().recorder.path(); }

std::optional<bool> FacebookSdk::advertiserTrackingEnabled() {
  std::lock_guard lock(State().mutex);
  return State().tracking;
}

bool FacebookSdk::appActivated() { return State().activated; }

void FacebookSdk::FailNextInit(bool fail) {
  std::lock_guard lock(State().mutex);
  State().failNext = fail;
}

void FacebookSdk::HoldStartup(bool hold) {
  std::lock_guard lock(State().mutex);
  State().hold = hold;
}

void FacebookSdk::ReleaseStartup() {
  FacebookState& s = State();
  std::lock_guard lock(s.mutex);
  s.hold = false;
  if (s.heldInit) s.worker.Post(std::move(s.heldInit));
  // A moved-from function has an unspecified value, so it is emptied explicitly to keep a second
  // release from posting it again.
  s.heldInit = nullptr;
}

void FacebookSdk::WaitIdle() { State().worker.WaitIdle(); }

void FacebookSdk::SimulateHideGame(bool isGameShown) {
  HideGameDelegate d;
  {
    std::lock_guard lock(State().mutex);
    // Copied out so that the callback runs without the lock; it can then call functions here that
    // take the mutex without deadlocking.
    d = State().onHideGame;
  }
  if (d) d(isGameShown);
}

void FacebookSdk::Shutdown() {
  FacebookState& s = State();
  // Waits for a running callback, so the lock must not be held yet.
  s.worker.Stop();
  std::lock_guard lock(s.mutex);
  s.recorder.Close();
  s.initialized = false;
  s.activated = false;
  s.failNext = false;
  s.hold = false;
  s.heldInit = nullptr;
  s.tracking.reset();
  s.onHideGame = nullptr;
}

}  // namespace ih
