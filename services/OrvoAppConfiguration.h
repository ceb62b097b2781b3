#pragma once
// The service layer's app configuration ("OrvoConfigs/AppConfiguration"), read by the consent flow and
// the Adjust and Firebase modules. Loaded records are shared and read-only.
#include <string>

#include "engine/assets/Resources.h"

namespace ih {

enum class OrvoEnvironment { Production = 0, Sandbox = 1 };

class OrvoAppConfiguration : public AssetRecord {
 public:
  OrvoEnvironment Environment = OrvoEnvironment::Production;
  std::string IosPrePermissionText;
  std::string AndroidPrePermissionText;
  std::string ATTPromptText;
  bool ShowPrePermissionPopup = false;
  bool UseConsentFlow = false;

  static constexpr const char* kResourcePath = "OrvoConfigs/AppConfiguration";
};

// Names of remote-configuration keys.
struct OrvoRemoteKeys {
  static constexpr const char* PrePermissionContent = "PrePermissionContent";
  static constexpr const char* FIRName = "FIRName";
  static constexpr const char* FIRVariant = "FIRVariant";
};

}  // namespace ih
