/*
 * Keeps one process-wide SDK state and writes what callers report to a recording. Start works out
 * the settings on the calling thread, then hands the rest to a worker, which records the session,
 * turns the enabled flag on and runs the callbacks. A held start is parked in the state until
 * ReleaseStartup posts it. Shutdown returns the state to its beginning, so that Start can work
 * again.
 */
#include "services/sdk/AdjustSdk.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <strings.h>

#include "engine/core/DataDir.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "services/sdk/SdkSupport.h"

namespace ih {

IH_COMPONENT(AdjustSdkObject, Behaviour) {}

namespace {
// The mutex guards started, hold, heldStart and consent. The two flags are atomic because the
// worker sets them while other threads read them without the lock.
struct AdjustState {
  std::mutex mutex;
  SdkRecorder recorder{"adjust"};
  std::atomic<bool> enabled{false};
  std::atomic<bool> signedRequests{false};
  bool started = false;
  bool hold = false;
  std::function<void()> heldStart;
  std::optional<bool> consent;
  SdkWorker worker;  // last: stopped before the rest goes
};
AdjustState& State() {
  static AdjustState s;
  return s;
}

// The machine's app secret setting, read on the main thread when the SDK starts.
std::optional<AdjustAppSecret> SecretSetting() {
  std::string text;
  // The environment variable wins over the file, and an empty one counts as unset.
  if (const char* env = std::getenv(AdjustSdk::kSecretEnvironmentVariable); env && *env) {
    text = env;
  } else {
    std::ifstream in(std::filesystem::path(DataDir::Path()) / AdjustSdk::kSecretFileName);
    if (!in) return std::nullopt;
    // With a null character as delimiter, getline reads past line ends, so the five numbers may
    // stand on separate lines.
    std::getline(in, text, '\0');
  }
  std::optional<AdjustAppSecret> secret = AdjustAppSecret::Parse(text);
  // Clears the text once the numbers are parsed; unlike a plain memset, explicit_bzero is not
  // optimised away.
  explicit_bzero(text.data(), text.size());
  if (!secret) Log::Warning("[Adjust] The app secret setting is not five whole numbers; requests go unsigned.");
  return secret;
}

}  // namespace

const char* AdjustEnvironmentName(AdjustEnvironment e) {
  return e == AdjustEnvironment::Production ? "production" : "sandbox";
}

const char* AdjustLogLevelName(AdjustLogLevel l) {
  switch (l) {
    case AdjustLogLevel::Verbose: return "Verbose";
    case AdjustLogLevel::Debug: return "Debug";
    case AdjustLogLevel::Info: return "Info";
    case AdjustLogLevel::Warn: return "Warn";
    case AdjustLogLevel::Error: return "Error";
    case AdjustLogLevel::Assert: return "Assert";
    case AdjustLogLevel::Suppress: return "Suppress";
  }
  return "Info";
}

// ---- AdjustAppSecret -------------------------------------------------------------------------------

void AdjustAppSecret::Wipe() {
  // Volatile keeps the compiler from dropping these writes as dead stores when the destructor
  // calls this.
  volatile int64_t* parts[] = {&secretId, &info1, &info2, &info3, &info4};
  for (volatile int64_t* p : parts) *p = 0;
}

// "7, 1:2 3;4" gives 7, 1, 2, 3, 4. Four numbers, a sixth number, "5x", a value too large for 64
// bits or five zeros give none.
std::optional<AdjustAppSecret> AdjustAppSecret::Parse(const std::string& text) {
  // Read in place: no copy of the secret is left behind in a buffer.
  auto separator = [](char c) { return c == ' ' || c == ',' || c == ':' || c == ';' || c == '\n' || c == '\r' || c == '\t'; };
  AdjustAppSecret s;
  int64_t* parts[] = {&s.secretId, &s.info1, &s.info2, &s.info3, &s.info4};
  const char* p = text.data();
  const char* end = p + text.size();
  for (int64_t* part : parts) {
    while (p < end && separator(*p)) ++p;
    auto [next, ec] = std::from_chars(p, end, *part);
    // A number must end at a separator or at the end of the text, so "12x" is refused rather than
    // read as 12.
    if (ec != std::errc() || (next < end && !separator(*next))) return std::nullopt;
    p = next;
  }
  while (p < end && separator(*p)) ++p;
  if (p != end || s.empty()) return std::nullopt;
  return s;
}

// ---- AdjustConfig ----------------------------------------------------------------------------------

AdjustConfig::AdjustConfig(std::string appToken, AdjustEnvironment environment, bool allowSuppressLogLevel)
    : appToken_(std::move(appToken)), environment_(environment), allowSuppressLogLevel_(allowSuppressLogLevel) {}

// Start looks only at the flag set here, to decide whether to read the machine's setting; it does
// not use these numbers.
void AdjustConfig::SetAppSecret(int64_t secretId, int64_t info1, int64_t info2, int64_t info3, int64_t info4) {
  hasSecret_ = true;
  secret_.secretId = secretId, secret_.info1 = info1, secret_.info2 = info2, secret_.info3 = info3,
  secret_.info4 = info4;
}

void AdjustConfig::SetAttributionChangedDelegate(std::function<void(const AdjustAttribution&)> d, std::string sceneObject) {
  attributionChanged_ = std::move(d);
  callbackObject_ = std::move(sceneObject);
}
void AdjustConfig::SetSessionSuccessDelegate(std::function<void(const AdjustSessionSuccess&)> d, std::string sceneObject) {
  sessionSuccess_ = std::move(d);
  callbackObject_ = std::move(sceneObject);
}
void AdjustConfig::SetSessionFailureDelegate(std::function<void(const AdjustSessionFailure&)> d, std::string sceneObject) {
  sessionFailure_ = std::move(d);
  callbackObject_ = std::move(sceneObject);
}

// ---- AdjustSdk -------------------------------------------------------------------------------------

void AdjustSdk::Start(const AdjustConfig& config) {
  AdjustState& s = State();
  // The setting replaces whatever secret the configuration carries; a bypassed secret stays off.
  bool signedRequests = false;
  if (config.hasSecret_) {
    std::optional<AdjustAppSecret> secret = SecretSetting();
    signedRequests = secret.has_value();
  }
  AdjustLogLevel level = config.logLevel_;
  // Suppress needs the permission given to the constructor; without it the level becomes Assert.
  if (level == AdjustLogLevel::Suppress && !config.allowSuppressLogLevel_) level = AdjustLogLevel::Assert;
  Json params = {{"appToken", config.appToken_},
                 {"environment", AdjustEnvironmentName(config.environment_)},
                 {"logLevel", AdjustLogLevelName(level)},
                 {"signed", signedRequests}};
  // Copied because the job may run after the caller's configuration is gone.
  auto success = config.sessionSuccess_;
  auto attribution = config.attributionChanged_;

  std::lock_guard lock(s.mutex);
  // Tested and set under one lock, so of two concurrent starts just one posts a job.
  if (s.started) return;
  s.started = true;
  s.recorder.Open();
  auto job = [params = std::move(params), success, attribution, signedRequests] {
    AdjustState& st = State();
    // Set before enabled, so a thread that sees the SDK enabled also sees the final signing state.
    // The callbacks come last and find it enabled.
    st.signedRequests = signedRequests;
    st.recorder.Record("session", "start", Json(), params);
    st.enabled = true;
    if (success) success({"Session tracked by the stand-in; nothing was sent.", "00000000000000000000000000000000"});
    if (attribution) attribution({"Organic", "Organic", "", "00000000000000000000000000000000", "", ""});
  };
  if (s.hold)
    s.heldStart = std::move(job);
  else
    s.worker.Post(std::move(job));
}

bool AdjustSdk::IsEnabled() { return State().enabled; }

void AdjustSdk::TrackEvent(const AdjustEvent& event) {
  State().recorder.Record("event", event.token(), Json(), Json());
}

void AdjustSdk::TrackAdRevenue(const AdjustAdRevenue& r) {
  State().recorder.Record("ad_revenue", r.source_, r.revenue_,
                          {{"currency", r.currency_}, {"network", r.network_}, {"adUnit", r.unit_}, {"placement", r.placement_}});
}

void AdjustSdk::TrackMeasurementConsent(bool consent) {
  AdjustState& s = State();
  {
    // The lock covers only the stored value and is released before the recording is written.
    std::lock_guard lock(s.mutex);
    s.consent = consent;
  }
  s.recorder.Record("measurement_consent", "measurement_consent", consent, Json());
}

std::string AdjustSdk::RecordingPath() { return State().recorder.path(); }

std::optional<bool> AdjustSdk::measurementConsent() {
  std::lock_guard lock(State().mutex);
  return State().consent;
}

bool AdjustSdk::requestsSigned() { return State().signedRequests; }

// Passing false lets later starts through but does not post one already held; ReleaseStartup does
// that.
void AdjustSdk::HoldStartup(bool hold) {
  std::lock_guard lock(State().mutex);
  State().hold = hold;
}

void AdjustSdk::ReleaseStartup() {
  AdjustState& s = State();
  std::lock_guard lock(s.mutex);
  s.hold = false;
  if (s.heldStart) s.worker.Post(std::move(s.heldStart));
  s.heldStart = nullptr;
}

// Takes no lock, so a running job can still use the mutex. A held start is not in the queue and is
// not waited for.
void AdjustSdk::WaitIdle() { State().worker.WaitIdle(); }

void AdjustSdk::Shutdown() {
  AdjustState& s = State();
  // Stopped before the lock is taken: a callback still running may need the mutex, and a late job
  // could otherwise turn enabled back on after the reset.
  s.worker.Stop();
  std::lock_guard lock(s.mutex);
  s.recorder.Close();
  s.enabled = false;
  s.signedRequests = false;
  s.started = false;
  s.hold = false;
  s.heldStart = nullptr;
  s.consent.reset();
}

// ---- AdjustSdkObject -------------------------------------------------------------------------------

void AdjustSdkObject::Awake() {
  // Only a root object is marked to outlive scene loads; one with a parent is left alone.
  if (!transform().parent()) DontDestroyOnLoad(&gameObject());
}

void AdjustSdkObject::OnDestroy() { AdjustSdk::Shutdown(); }

}  // namespace ih
