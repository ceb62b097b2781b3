#pragma once
// The manager interfaces the service layer talks to its services through. The core fills one slot per
// interface with the module that provides it or with a placeholder, so callers never test for a
// missing service.
#include <functional>
#include <string>

#include "services/OrvoAnalyticsEvent.h"
#include "services/ServiceEvent.h"

namespace ih {

using ManagerInitialization = std::function<void()>;
using RewardedVideoResult = std::function<void(bool success)>;
using InterstitialVideoResult = std::function<void(bool success)>;

enum class ATTResponseStatus { Authorized = 0, DeniedOrRestricted = 1, NotDetermined = 2, Incompatible = 3, Other = 4 };
const char* ATTResponseStatusName(ATTResponseStatus s);

enum class RemoteConfigMode { DefaultParameter = 0, Local = 1, Remote = 2 };

class IManager {
 public:
  virtual ~IManager() = default;
  virtual ServiceEvent<>& Initialized() = 0;
  virtual void Initialize() = 0;
  virtual void Dispose() = 0;
  virtual bool IsInitalized() const = 0;
};

class IAnalyticsManager : public virtual IManager {
 public:
  virtual void LogEvent(OrvoAnalyticsEvent e) = 0;
};

class IConsentManager : public virtual IManager {
 public:
  virtual ServiceEvent<ATTResponseStatus>& ATTResponse() = 0;
  virtual ATTResponseStatus ATTStatus() const = 0;
};

class IRemoteConfigManager : public virtual IManager {
 public:
  virtual RemoteConfigMode GetMode() const = 0;
  virtual void SetMode(RemoteConfigMode mode) = 0;
  virtual bool HasKey(const std::string& key) const = 0;
  virtual bool GetBool(const std::string& key, bool defaultValue) const = 0;
  virtual int GetInt(const std::string& key, int defaultValue) const = 0;
  virtual float GetFloat(const std::string& key, float defaultValue) const = 0;
  virtual std::string GetString(const std::string& key, const std::string& defaultValue) const = 0;
};

class IUIManager : public virtual IManager {
 public:
  virtual void LevelEnd() = 0;
};

}  // namespace ih
