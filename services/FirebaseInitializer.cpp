/*
 * Starts Firebase by way of a dependency check, moving the answer from the SDK's thread to the
 * main thread before the module's state is touched.
 */
#include "services/FirebaseInitializer.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "services/ServiceText.h"

namespace ih {

IH_COMPONENT(FirebaseInitializer, BaseInitializer) {}

void FirebaseInitializer::InitStep() {
  Log::Info("[ORVO][FIR] Initializing Firebase");
  World* world = &World::Current();
  // The callbacks hold their own share of the flag, so it can still be read after the module
  // itself is destroyed.
  std::shared_ptr<bool> alive = _alive;
  FirebaseSdk::CheckAndFixDependenciesAsync([this, world, alive](FirebaseDependencyStatus status) {
    // The flag is tested inside the posted task, not before posting, because the module may be
    // destroyed while the task waits in the queue.
    world->PostToMainThread([this, alive, status] {
      if (*alive) OnDependencies(status);
    });
  });
}

void FirebaseInitializer::OnDependencies(FirebaseDependencyStatus status) {
  if (status != FirebaseDependencyStatus::Available) {
    Log::Error(Str("Could not resolve all Firebase dependencies: ", FirebaseDependencyStatusName(status)));
  } else {
    FirebaseSdk::DefaultInstance();
    Log::Info(Str("[ORVO][FIR] Firebase Initialized! Crashlytics: ",
                  ServiceText::Bool(FirebaseSdk::IsCrashlyticsCollectionEnabled())));
  }
  // Reached after a failed check as well, so code waiting for this module continues.
  FinalizeInit();
}

void FirebaseInitializer::OnDestroy() {
  *_alive = false;
  FirebaseSdk::Shutdown();  // joins the SDK's thread: nothing posts for this world afterwards
}

}  // namespace ih
