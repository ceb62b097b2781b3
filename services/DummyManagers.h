#pragma once
// Placeholders for the manager slots no module fills. None ever raises Initialized and each answers
// IsInitalized() with false, so code waiting for one (the first-session and A/B reports) waits forever.
#include "services/IAdManager.h"
#include "services/IManager.h"

namespace ih {

class DummyUIManager final : public IUIManager {
 public:
  ServiceEvent<>& Initialized() override { return initialized_; }
  void Initialize() override;
  void Dispose() override {}
  bool IsInitalized() const override { return false; }
  void LevelEnd() override;

 private:
  ServiceEvent<> initialized_;
};

class DummyAnalyticsManager final : public IAnalyticsManager {
 public:
  ServiceEvent<>& Initialized() override { return initialized_; }
  void Initialize() override;
  void Dispose() override {}
  bool IsInitalized() const override { return false; }
  // A warning line with the event id and each parameter's value (not its name).
  void LogEvent(OrvoAnalyticsEvent e) override;

 private:
  ServiceEvent<> initialized_;
};

// Every ad is available and shown at once; nothing else happens.
class DummyAdManager final : public IAdManager, public AdEventSet {
 public:
  ServiceEvent<>& Initialized() override { return initialized_; }
  void Initialize() override;
  void Dispose() override {}
  bool IsInitalized() const override { return false; }

  bool IsRewardedAvailable() override { return true; }
  void ShowRewardedVideo(const std::string& placement, RewardedVideoResult result) override;
  bool IsInterstitialAvailable() override { return true; }
  void ShowInterstitial(const std::string& placement, InterstitialVideoResult result) override;
  void LoadInterstitial() override {}
  void LoadBanner(const std::string&, float) override {}
  void DestroyBanner() override {}
  void ToggleBanner(bool) override {}
  void ToggleNoAds(bool) override {}
  bool NoAdsEnabled() override { return false; }

 private:
  ServiceEvent<> initialized_;
};

// Every getter answers its default.
class DummyRemoteConfigManager final : public IRemoteConfigManager {
 public:
  ServiceEvent<>& Initialized() override { return initialized_; }
  void Initialize() override {}
  void Dispose() override {}
  bool IsInitalized() const override { return false; }

  RemoteConfigMode GetMode() const override { return RemoteConfigMode::DefaultParameter; }
  void SetMode(RemoteConfigMode) override {}
  bool HasKey(const std::string&) const override { return false; }
  bool GetBool(const std::string&, bool defaultValue) const override { return defaultValue; }
  int GetInt(const std::string&, int defaultValue) const override { return defaultValue; }
  float GetFloat(const std::string&, float defaultValue) const override { return defaultValue; }
  std::string GetString(const std::string&, const std::string& defaultValue) const override { return defaultValue; }

 private:
  ServiceEvent<> initialized_;
};

}  // namespace ih
