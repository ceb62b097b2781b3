#include "ui/CameraFocusManager.h"

#include <algorithm>

#include "arcade/base/StorableBehaviour.h"
#include "engine/camerarig/FramingBody.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/UIEventTraits.h"
#include "ui/TemporaryCamera.h"

namespace ih {

IH_COMPONENT(CameraFocusManager, Behaviour) {
  t.Field("rotateX", &CameraFocusManager::rotateX);
  t.Field("rotateY", &CameraFocusManager::rotateY);
  t.Field("distance", &CameraFocusManager::distance);
  t.Field("delayDuration", &CameraFocusManager::delayDuration);
  t.Field("waitDuration", &CameraFocusManager::waitDuration);
  t.Field("blendDefinition", &CameraFocusManager::blendDefinition);
  t.Field("OnTransitionStarted", &CameraFocusManager::OnTransitionStarted);
  t.Field("OnTransitionReachArea", &CameraFocusManager::OnTransitionReachArea);
  t.Field("OnTransitionFinished", &CameraFocusManager::OnTransitionFinished);
}

void CameraFocusManager::Awake() { Instance = this; }

void CameraFocusManager::OnDestroy() {
  // The temporary camera is a root of its own; it must not outlive the manager at priority 1000.
  if (vcamNew) TemporaryCamera::Release(vcamNew.get(), blendDefinition);
  vcamNew = nullptr;
}

void CameraFocusManager::AddUnlockedArea(GameObject* _unlockedArea) {
  if (CameraFocusManager* manager = Instance.get()) manager->AddUnlockedAreaClass(_unlockedArea);
}

void CameraFocusManager::AddUnlockedAreaClass(GameObject* _unlockedArea) {
  history.push_back(_unlockedArea);
  if (history.size() == 1) StartTransition();
}

void CameraFocusManager::StartTransition() {
  StopCoroutine(routine_);
  if (history.empty()) return;
  if (!history.front()) {
    Log::Info("history 0 => null");
    std::erase_if(history, [](const Ref<GameObject>& area) { return !area; });
    if (history.empty()) {
      Log::Info("True");
      return;
    }
  }
  // Aim at the site's first saved piece (its pad, say) rather than the site's origin when it has one.
  GameObject* area = history.front().get();
  StorableBehaviour* storable = area->GetComponentInChildren<StorableBehaviour>(true);
  Transform* target = storable ? &storable->transform() : &area->transform();

  TemporaryCamera::SetBlend(blendDefinition);
  vcamNew = TemporaryCamera::Create("vcam_" + target->gameObject().name(), rotateX, rotateY, distance);
  vcamNew->follow = target;
  vcamNew->lookAt = target;
  vcamNew->priority = 1000;
  routine_ = StartCoroutine(TransitionCR());
}

Routine CameraFocusManager::TransitionCR() {
  if (delayDuration > 0.f) co_await Wait::Seconds(delayDuration);
  OnTransitionStarted.Invoke();
  co_await Wait::Seconds(blendDefinition.BlendTime());
  OnTransitionReachArea.Invoke();
  if (waitDuration > 0.f) co_await Wait::Seconds(waitDuration);
  OnTransitionFinished.Invoke();
  Release();
}

void CameraFocusManager::Release() {
  TemporaryCamera::SetBlend(blendDefinition);
  if (!history.empty()) history.erase(history.begin());
  TemporaryCamera::Release(vcamNew.get(), blendDefinition);
  vcamNew = nullptr;
  // Called from the last step of the running flight, which ends by itself: forget it rather than stop it.
  routine_ = RoutineHandle();
  if (!history.empty()) StartTransition();
}

}  // namespace ih
