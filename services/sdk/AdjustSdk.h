#pragma once
// Stand-in for the Adjust attribution SDK: the operations the Adjust initializer and provider use.
// Start finishes on the SDK's worker thread (the enabled flag turns on there and the session
// callbacks run there); every event, ad revenue and consent report is recorded in
// <data dir>/analytics/adjust.jsonl instead of being sent.
//
// The app secret signs requests. Whatever the configuration carries is replaced by the machine's
// setting: $IRONHOLD_ADJUST_APP_SECRET or the file <data dir>/adjust_app_secret, holding the secret id
// and the four secret parts as five whole numbers. The secret never reaches a log line or a recording.
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"

namespace ih {

enum class AdjustEnvironment { Sandbox, Production };
enum class AdjustLogLevel { Verbose = 1, Debug = 2, Info = 3, Warn = 4, Error = 5, Assert = 6, Suppress = 7 };
const char* AdjustEnvironmentName(AdjustEnvironment e);
const char* AdjustLogLevelName(AdjustLogLevel l);

struct AdjustAttribution {
  std::string trackerName, network, adgroup, adid, campaign, creative;
};
struct AdjustSessionSuccess {
  std::string Message;
  std::string Adid;
};
struct AdjustSessionFailure {
  std::string Message;
  bool WillRetry = false;
};

// The five numbers of an app secret. Wiped when it goes.
struct AdjustAppSecret {
  int64_t secretId = 0, info1 = 0, info2 = 0, info3 = 0, info4 = 0;
  AdjustAppSecret() = default;
  AdjustAppSecret(const AdjustAppSecret&) = default;
  AdjustAppSecret& operator=(const AdjustAppSecret&) = default;
  ~AdjustAppSecret() { Wipe(); }
  bool empty() const { return secretId == 0 && info1 == 0 && info2 == 0 && info3 == 0 && info4 == 0; }
  void Wipe();
  // "id info1 info2 info3 info4" (spaces, commas or colons between); none when malformed.
  static std::optional<AdjustAppSecret> Parse(const std::string& text);
};

class AdjustConfig {
 public:
  AdjustConfig(std::string appToken, AdjustEnvironment environment, bool allowSuppressLogLevel);
  void SetAppSecret(int64_t secretId, int64_t info1, int64_t info2, int64_t info3, int64_t info4);
  void SetLogLevel(AdjustLogLevel level) { logLevel_ = level; }
  // Callbacks name the scene object that receives them, as the SDK's own object does.
  void SetAttributionChangedDelegate(std::function<void(const AdjustAttribution&)> d, std::string sceneObject = "Adjust");
  void SetSessionSuccessDelegate(std::function<void(const AdjustSessionSuccess&)> d, std::string sceneObject = "Adjust");
  void SetSessionFailureDelegate(std::function<void(const AdjustSessionFailure&)> d, std::string sceneObject = "Adjust");

  const std::string& appToken() const { return appToken_; }
  AdjustEnvironment environment() const { return environment_; }
  AdjustLogLevel logLevel() const { return logLevel_; }
  bool hasAppSecret() const { return hasSecret_; }

 private:
  friend class AdjustSdk;
  std::string appToken_;
  AdjustEnvironment environment_;
  bool allowSuppressLogLevel_;
  AdjustLogLevel logLevel_ = AdjustLogLevel::Info;
  bool hasSecret_ = false;
  AdjustAppSecret secret_;
  std::function<void(const AdjustAttribution&)> attributionChanged_;
  std::function<void(const AdjustSessionSuccess&)> sessionSuccess_;
  std::function<void(const AdjustSessionFailure&)> sessionFailure_;
  std::string callbackObject_;
};

class AdjustEvent {
 public:
  explicit AdjustEvent(std::string token) : token_(std::move(token)) {}
  const std::string& token() const { return token_; }

 private:
  std::string token_;
};

class AdjustAdRevenue {
 public:
  explicit AdjustAdRevenue(std::string source) : source_(std::move(source)) {}
  void SetRevenue(double amount, std::string currency) {
    revenue_ = amount;
    currency_ = std::move(currency);
  }
  void SetAdRevenueNetwork(std::string v) { network_ = std::move(v); }
  void SetAdRevenueUnit(std::string v) { unit_ = std::move(v); }
  void SetAdRevenuePlacement(std::string v) { placement_ = std::move(v); }

 private:
  friend class AdjustSdk;
  std::string source_, currency_, network_, unit_, placement_;
  double revenue_ = 0;
};

class AdjustSdk {
 public:
  // Takes the configuration; the SDK turns enabled on its worker thread. A second start is ignored.
  static void Start(const AdjustConfig& config);
  static bool IsEnabled();
  static void TrackEvent(const AdjustEvent& event);
  static void TrackAdRevenue(const AdjustAdRevenue& revenue);
  static void TrackMeasurementConsent(bool consent);

  // ---- for tests and the recording's readers
  static std::string RecordingPath();  // empty until the SDK started or recorded something
  static std::optional<bool> measurementConsent();
  static bool requestsSigned();  // a usable app secret was in effect at start
  // While held, a start waits (not enabled) until ReleaseStartup.
  static void HoldStartup(bool hold);
  static void ReleaseStartup();
  static void WaitIdle();
  // Stops the worker, closes the recording and forgets everything (the next start is a first one).
  static void Shutdown();

  static constexpr const char* kSecretEnvironmentVariable = "IRONHOLD_ADJUST_APP_SECRET";
  static constexpr const char* kSecretFileName = "adjust_app_secret";
};

// The SDK's own scene object ("Adjust"): survives scene loads and takes the SDK down with it.
class AdjustSdkObject : public Behaviour {
 public:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace ih
