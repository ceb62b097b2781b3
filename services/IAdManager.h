/*
 * Declares the contract for showing ads and reporting what happens to them. AdEvents lists the
 * notifications, AdEventSet stores them, and IAdManager and IAdProvider add the requests made by
 * the game and by a manager respectively. The event interface is inherited virtually throughout,
 * so a class that combines AdEventSet with either interface has a single set of events, and the
 * stored ones satisfy the interface.
 */
#pragma once
// Ads: the manager interface, and the provider interface and base an ad module would implement (this
// game has no ad module; its slot holds the placeholder).
#include <string>

#include "engine/core/Component.h"
#include "services/IManager.h"

namespace ih {

// The values are fixed explicitly; a new source also needs a branch in AdRevenueSourceName, which
// otherwise prints it as "IronSource".
enum class AdRevenueSource { IronSource = 0, AppLovinMAX = 1 };
const char* AdRevenueSourceName(AdRevenueSource s);

// One paid impression, as an ad network reports it.
struct ImpressionData {
  // An impression whose source is never filled in therefore reads as IronSource.
  AdRevenueSource source = AdRevenueSource::IronSource;
  // The amount means nothing without the currency string beside it, which starts out empty.
  double revenue = 0;
  std::string currency, network, adunit, placement;
};

// The events an ad manager and an ad provider raise.
class AdEvents {
 public:
  // Lets an implementation be destroyed correctly through a pointer to this interface.
  virtual ~AdEvents() = default;
  // Each accessor returns a reference to the event itself, so the same call serves to subscribe
  // with Add and to raise with Invoke.
  virtual ServiceEvent<bool>& RewardedVideoAvailabilityChanged() = 0;
  virtual ServiceEvent<>& RewardedVideoOpened() = 0;
  // Carries whether the reward was earned, as FireRewardedClosedEvent passes it. The reward itself
  // is announced separately, with its placement, by RewardedVideoRewarded.
  virtual ServiceEvent<bool>& RewardedVideoClosed() = 0;
  virtual ServiceEvent<std::string>& RewardedVideoRewarded() = 0;  // placement
  virtual ServiceEvent<std::string>& RewardedVideoClicked() = 0;
  virtual ServiceEvent<>& InterstitialReady() = 0;
  virtual ServiceEvent<>& InterstitialLoadFailed() = 0;
  virtual ServiceEvent<>& InterstitialOpened() = 0;
  // Carries whether the ad was shown, as FireInterstitialClosedEvent passes it.
  virtual ServiceEvent<bool>& InterstitialClosed() = 0;
  virtual ServiceEvent<>& InterstitialClicked() = 0;
  virtual ServiceEvent<>& BannerLoaded() = 0;
  virtual ServiceEvent<>& BannerLoadFailed() = 0;
  virtual ServiceEvent<>& BannerClicked() = 0;
  virtual ServiceEvent<>& BannerLeftApplication() = 0;
  virtual ServiceEvent<bool>& BannerVisibilityChanged() = 0;
  virtual ServiceEvent<ImpressionData>& ImpressionSuccess() = 0;
};

// The storage behind the events, shared by implementations.
class AdEventSet : public virtual AdEvents {
 public:
  // These overrides also fulfil the pure virtuals that IAdManager and IAdProvider inherit, because
  // the AdEvents base is shared. Without virtual inheritance a combined class would hold two such
  // bases and stay abstract.
  ServiceEvent<bool>& RewardedVideoAvailabilityChanged() override { return rewardedAvailabilityChanged_; }
  ServiceEvent<>& RewardedVideoOpened() override { return rewardedOpened_; }
  ServiceEvent<bool>& RewardedVideoClosed() override { return rewardedClosed_; }
  ServiceEvent<std::string>& RewardedVideoRewarded() override { return rewardedRewarded_; }
  ServiceEvent<std::string>& RewardedVideoClicked() override { return rewardedClicked_; }
  ServiceEvent<>& InterstitialReady() override { return interstitialReady_; }
  ServiceEvent<>& InterstitialLoadFailed() override { return interstitialLoadFailed_; }
  ServiceEvent<>& InterstitialOpened() override { return interstitialOpened_; }
  ServiceEvent<bool>& InterstitialClosed() override { return interstitialClosed_; }
  ServiceEvent<>& InterstitialClicked() override { return interstitialClicked_; }
  ServiceEvent<>& BannerLoaded() override { return bannerLoaded_; }
  ServiceEvent<>& BannerLoadFailed() override { return bannerLoadFailed_; }
  ServiceEvent<>& BannerClicked() override { return bannerClicked_; }
  ServiceEvent<>& BannerLeftApplication() override { return bannerLeftApplication_; }
  ServiceEvent<bool>& BannerVisibilityChanged() override { return bannerVisibilityChanged_; }
  ServiceEvent<ImpressionData>& ImpressionSuccess() override { return impressionSuccess_; }

 private:
  // Private, so derived classes raise events through the accessors too, as in
  // RewardedVideoClosed().Invoke(true). The events live exactly as long as the object that owns
  // them.
  ServiceEvent<bool> rewardedAvailabilityChanged_;
  ServiceEvent<> rewardedOpened_;
  ServiceEvent<bool> rewardedClosed_;
  ServiceEvent<std::string> rewardedRewarded_;
  ServiceEvent<std::string> rewardedClicked_;
  ServiceEvent<> interstitialReady_;
  ServiceEvent<> interstitialLoadFailed_;
  ServiceEvent<> interstitialOpened_;
  ServiceEvent<bool> interstitialClosed_;
  ServiceEvent<> interstitialClicked_;
  ServiceEvent<> bannerLoaded_;
  ServiceEvent<> bannerLoadFailed_;
  ServiceEvent<> bannerClicked_;
  ServiceEvent<> bannerLeftApplication_;
  ServiceEvent<bool> bannerVisibilityChanged_;
  ServiceEvent<ImpressionData> impressionSuccess_;
};

// Both bases are virtual so that an implementation can add AdEventSet, or another manager
// interface, without duplicating them.
class IAdManager : public virtual IManager, public virtual AdEvents {
 public:
  virtual bool IsRewardedAvailable() = 0;
  // The outcome is reported through the callback as well as the events. Callers may pass an empty
  // callback, so an implementation has to test it before calling.
  virtual void ShowRewardedVideo(const std::string& placement, RewardedVideoResult result) = 0;
  virtual bool IsInterstitialAvailable() = 0;
  virtual void ShowInterstitial(const std::string& placement, InterstitialVideoResult result) = 0;
  virtual void LoadInterstitial() = 0;
  virtual void LoadBanner(const std::string& placement, float bannerRefreshInterval) = 0;
  virtual void DestroyBanner() = 0;
  virtual void ToggleBanner(bool show) = 0;
  virtual void ToggleNoAds(bool noAds) = 0;
  virtual bool NoAdsEnabled() = 0;
};

// Unlike IAdManager this is not an IManager: it has no Dispose, and it reports readiness through
// IsInitCompleted.
class IAdProvider : public virtual AdEvents {
 public:
  virtual ~IAdProvider() = default;
  virtual ServiceEvent<>& Initialized() = 0;
  virtual void Initialize() = 0;
  virtual bool IsInitCompleted() = 0;
  virtual bool IsRewardedAvailable() = 0;
  virtual void ShowRewardedVideo(const std::string& placement, RewardedVideoResult result) = 0;
  virtual bool IsInterstitialAvailable() = 0;
  virtual void ShowInterstitial(const std::string& placement, InterstitialVideoResult result) = 0;
  virtual void LoadInterstitial() = 0;
  virtual void LoadBanner(const std::string& placement, float bannerRefreshInterval) = 0;
  virtual void DestroyBanner() = 0;
  virtual void ToggleBanner(bool show) = 0;
  // The two Fire methods let code outside the provider raise its closed events with a chosen
  // result.
  virtual void FireRewardedClosedEvent(bool rewarded) = 0;
  virtual void FireInterstitialClosedEvent(bool shown) = 0;
};

// Scene-component base of an ad module's provider.
class BaseAdProvider : public Behaviour, public IAdProvider, public AdEventSet {
 public:
  // Only the ready event and the two Fire methods are settled here. Loading, showing, banners and
  // the readiness test remain pure virtual, so a concrete provider must supply them.
  ServiceEvent<>& Initialized() override { return initialized_; }
  void FireRewardedClosedEvent(bool rewarded) override { RewardedVideoClosed().Invoke(rewarded); }
  void FireInterstitialClosedEvent(bool shown) override { InterstitialClosed().Invoke(shown); }

 private:
  // Kept apart from AdEventSet because readiness is not one of the AdEvents.
  ServiceEvent<> initialized_;
};

}  // namespace ih
