#pragma once
// Asks Firebase to check its dependencies; the answer comes on the SDK's thread and is handled on the
// main thread, where the module finishes whether or not Firebase came up.
#include <memory>

#include "services/BaseInitializer.h"
#include "services/sdk/FirebaseSdk.h"

namespace ih {

class FirebaseInitializer : public BaseInitializer {
 public:
  OrvoModuleKey ModuleKey() const override { return OrvoModuleKey::FirebaseWrapper; }
  void OnDestroy() override;

 protected:
  void InitStep() override;

 private:
  void OnDependencies(FirebaseDependencyStatus status);
  // Read and cleared on the main thread only; tells a late answer that the module is gone.
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace ih
