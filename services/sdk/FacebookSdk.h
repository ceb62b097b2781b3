#pragma once
// Stand-in for the Facebook SDK: initialisation with its callbacks, app events and the advertiser
// tracking flag. Init completes on the SDK's worker thread, which sets the initialised flag and calls
// the init-complete callback there. App events are recorded in <data dir>/analytics/facebook.jsonl.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/reflect/Json.h"

namespace ih {

// App event parameters: names to values of any JSON kind.
using FacebookParameters = std::map<std::string, Json>;

class FacebookSdk {
 public:
  using InitDelegate = std::function<void()>;
  using HideGameDelegate = std::function<void(bool isGameShown)>;

  static void Init(InitDelegate onInitComplete, HideGameDelegate onHideGame);
  static bool IsInitialized();
  static void ActivateApp();
  static void SetAdvertiserTrackingEnabled(bool enabled);
  static void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                          const std::optional<FacebookParameters>& parameters);

  // ---- for tests
  static std::string RecordingPath();
  static std::optional<bool> advertiserTrackingEnabled();
  static bool appActivated();
  // The next Init completes without initialising (the callback still runs).
  static void FailNextInit(bool fail);
  static void HoldStartup(bool hold);
  static void ReleaseStartup();
  static void WaitIdle();
  // The platform hiding (false) or showing (true) the game: calls the hide-game callback here.
  static void SimulateHideGame(bool isGameShown);
  // Stops the worker (no callback runs after this returns), closes the recording, forgets everything.
  static void Shutdown();
};

}  // namespace ih
