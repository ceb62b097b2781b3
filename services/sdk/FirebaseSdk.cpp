/*
 * Simulates the dependency check on a worker thread and records events and user properties. The
 * check's result decides whether the default app becomes available: DefaultInstance gives null
 * until a check has run with status Available. Tests choose the result with SetDependencyStatus
 * and can park the check with HoldStartup. Recording does not depend on the check having passed.
 */
#include "engine/reflect/Json.h"
#include "services/sdk/FirebaseSdk.h"

#include <atomic>
#include <map>
#include <mutex>

#include "services/sdk/SdkSupport.h"

namespace ih {

namespace {
// The mutex guards nextStatus, hold, heldCheck and userProperties; the two atomic flags are used
// without it.
struct FirebaseState {
  std::mutex mutex;
  SdkRecorder recorder{"firebase"};
  std::atomic<bool> appReady{false};
  std::atomic<bool> crashlytics{true};
  FirebaseDependencyStatus nextStatus = FirebaseDependencyStatus::Available;
  bool hold = false;
  std::function<void()> heldCheck;
  std::map<std::string, std::string> userProperties;
  // Lives as long as the state itself, so a pointer from DefaultInstance stays valid even after
  // Shutdown, though new calls then give null.
  FirebaseApp app{"[DEFAULT]"};
  SdkWorker worker;  // last: stopped before the rest goes
};
FirebaseState& State() {
  static FirebaseState s;
  return s;
}
}  // namespace

const char* FirebaseDependencyStatusName(FirebaseDependencyStatus s) {
  switch (s) {
    case FirebaseDependencyStatus::Available: return "Available";
    case FirebaseDependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
    case FirebaseDependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
    case FirebaseDependencyStatus::UnavilableMissing: return "UnavilableMissing";
    case FirebaseDependencyStatus::UnavailablePermission: return "UnavailablePermission";
    case FirebaseDependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
    case FirebaseDependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
    case FirebaseDependencyStatus::UnavailableOther: return "UnavailableOther";
  }
  // Reached only by a value outside the enumerators, for instance one made by a cast.
  return "UnavailableOther";
}

void FirebaseSdk::CheckAndFixDependenciesAsync(std::function<void(FirebaseDependencyStatus)> continuation) {
  FirebaseState& s = State();
  std::lock_guard lock(s.mutex);
  s.recorder.Open();
  // Read when the check is requested, so changing the status later does not alter a held check. It
  // is not reset here: later checks get the same status until it is changed or Shutdown runs.
  FirebaseDependencyStatus status = s.nextStatus;
  auto job = [status, done = std::move(continuation)] {
    // The app is ready before the continuation runs, so the continuation can use DefaultInstance
    // at once.
    if (status == FirebaseDependencyStatus::Available) State().appReady = true;
    if (done) done(status);
  };
  if (s.hold)
    s.heldCheck = std::move(job);
  else
    s.worker.Post(std::move(job));
}

const FirebaseApp* FirebaseSdk::DefaultInstance() { return State().appReady ? &State().app : nullptr; }

bool FirebaseSdk::IsCrashlyticsCollectionEnabled() { return State().crashlytics; }
void FirebaseSdk::SetCrashlyticsCollectionEnabled(bool enabled) { State().crashlytics = enabled; }

void FirebaseSdk::LogEvent(const std::string& name) { State().recorder.Record("event", name, Json(), Json()); }

void FirebaseSdk::LogEvent(const std::string& name, const FirebaseParameters& parameters) {
  // Starts as an object so that an empty map is recorded as {}, unlike the overload without
  // parameters, which records null.
  Json params = Json::object();
  for (const auto& [k, v] : parameters) params[k] = v;
  State().recorder.Record("event", name, Json(), std::move(params));
}

void FirebaseSdk::SetUserProperty(const std::string& name, const std::string& value) {
  FirebaseState& s = State();
  {
    std::lock_guard lock(s.mutex);
    // Setting a name again replaces the stored value, while the recording gets an entry for each
    // call.
    s.userProperties[name] = value;
  }
  s.recorder.Record("user_property", name, value, Json());
}

std::string FirebaseSdk::RecordingPath() { return State().recorder.path(); }

std::optional<std::string> FirebaseSdk::userProperty(const std::string& name) {
  std::lock_guard lock(State().mutex);
  // Uses find because operator[] would insert an empty value for an unknown name, which would then
  // look set.
  auto it = State().userProperties.find(name);
  if (it == State().userProperties.end()) return std::nullopt;
  return it->second;
}

void FirebaseSdk::SetDependencyStatus(FirebaseDependencyStatus status) {
  std::lock_guard lock(State().mutex);
  State().nextStatus = status;
}

void FirebaseSdk::HoldStartup(bool hold) {
  std::lock_guard lock(State().mutex);
  State().hold = hold;
}

void FirebaseSdk::ReleaseStartup() {
  FirebaseState& s = State();
  std::lock_guard lock(s.mutex);
  s.hold = false;
  // Posted under the lock, so a concurrent release cannot post the same check twice.
  if (s.heldCheck) s.worker.Post(std::move(s.heldCheck));
  s.heldCheck = nullptr;
}

void FirebaseSdk::WaitIdle() { State().worker.WaitIdle(); }

void FirebaseSdk::Shutdown() {
  FirebaseState& s = State();
  // Stopping first, without the lock, lets a running continuation finish and keeps it from setting
  // appReady after the reset below.
  s.worker.Stop();
  std::lock_guard lock(s.mutex);
  s.recorder.Close();
  s.appReady = false;
  s.crashlytics = true;
  s.nextStatus = FirebaseDependencyStatus::Available;
  s.hold = false;
  s.heldCheck = nullptr;
  s.userProperties.clear();
}

}  // namespace ih
