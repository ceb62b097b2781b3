#pragma once
// Adjust attribution settings ("OrvoConfigs/AdjustAttribConfiguration"): the app token, the table of
// events Adjust receives (game event id → Adjust token), the app secret and the log level.
//
// The shipped record leaves the secret fields empty; the Adjust stand-in takes the secret from the
// machine's setting instead (see services/sdk/AdjustSdk.h). No log line prints these fields.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "services/sdk/AdjustSdk.h"

namespace ih {

struct AdjustEventEntry {
  std::string EventId;
  std::string AdjustEventToken;
};

class AdjustAttribConfiguration : public AssetRecord {
 public:
  std::string AppToken;
  std::vector<AdjustEventEntry> AdjustEvents;
  int64_t SecretId = 0;
  int64_t Info1 = 0;
  int64_t Info2 = 0;
  int64_t Info3 = 0;
  int64_t Info4 = 0;
  AdjustLogLevel LogLevel = AdjustLogLevel::Info;
  bool BypassAppSecret = false;

  static constexpr const char* kResourcePath = "OrvoConfigs/AdjustAttribConfiguration";
};

}  // namespace ih
