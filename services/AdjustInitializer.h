#pragma once
// Starts Adjust once the consent module has finished, with the attribution configuration and the
// measurement consent the flow ended with, and reports ad revenue from the ad manager's impressions.
// Answers to the module key AppsFlyerWrapper, which is the attribution slot's key.
#include "services/AdjustAttribConfiguration.h"
#include "services/BaseInitializer.h"
#include "services/IAdManager.h"

namespace ih {

class AdjustInitializer : public BaseInitializer {
 public:
  // Template of the SDK's own scene object, instantiated as "Adjust" when the module is created.
  Ref<GameObject> adjustPrefab;

  static AdjustInitializer* Instance() { return _instance; }

  OrvoModuleKey ModuleKey() const override { return OrvoModuleKey::AppsFlyerWrapper; }
  void Awake() override;
  void OnDestroy() override;

  // One impression reported to Adjust.
  static void ReportAdRevenue(const ImpressionData& impression);

  static constexpr const char* kSdkObjectName = "Adjust";

 protected:
  void InitStep() override;

 private:
  Routine ConsentWaitCR();

  static inline AdjustInitializer* _instance = nullptr;
  const AdjustAttribConfiguration* _attribConfiguration = nullptr;
  uint64_t _impressionHandler = 0;
};

}  // namespace ih
