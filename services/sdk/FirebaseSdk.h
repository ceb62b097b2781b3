#pragma once
// Stand-in for Firebase (app, Analytics and the Crashlytics flag). The dependency check answers on the
// SDK's worker thread, as the real one's task continuation does; events and user properties are
// recorded in <data dir>/analytics/firebase.jsonl.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ih {

enum class FirebaseDependencyStatus {
  Available,
  UnavailableDisabled,
  UnavailableInvalid,
  UnavilableMissing,
  UnavailablePermission,
  UnavailableUpdaterequired,
  UnavailableUpdating,
  UnavailableOther,
};
const char* FirebaseDependencyStatusName(FirebaseDependencyStatus s);

struct FirebaseApp {
  std::string name;
};

using FirebaseParameters = std::vector<std::pair<std::string, std::string>>;

class FirebaseSdk {
 public:
  // The continuation runs on the SDK's worker thread.
  static void CheckAndFixDependenciesAsync(std::function<void(FirebaseDependencyStatus)> continuation);
  // The default app; none before a check found the dependencies available.
  static const FirebaseApp* DefaultInstance();
  static bool IsCrashlyticsCollectionEnabled();
  static void SetCrashlyticsCollectionEnabled(bool enabled);

  static void LogEvent(const std::string& name);
  static void LogEvent(const std::string& name, const FirebaseParameters& parameters);
  static void SetUserProperty(const std::string& name, const std::string& value);

  // ---- for tests
  static std::string RecordingPath();
  static std::optional<std::string> userProperty(const std::string& name);
  // What the next dependency check answers.
  static void SetDependencyStatus(FirebaseDependencyStatus status);
  static void HoldStartup(bool hold);
  static void ReleaseStartup();
  static void WaitIdle();
  static void Shutdown();
};

}  // namespace ih
