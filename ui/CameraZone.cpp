#include "ui/CameraZone.h"

#include <algorithm>
#include <string>

#include "engine/camerarig/FramingBody.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/UIEventTraits.h"
#include "ui/TemporaryCamera.h"

namespace ih {

IH_COMPONENT(CameraZone, Behaviour) {
  t.Field("rotateX", &CameraZone::rotateX);
  t.Field("rotateY", &CameraZone::rotateY);
  t.Field("distance", &CameraZone::distance);
  t.Field("waitDuration", &CameraZone::waitDuration);
  t.Field("blendDefinition", &CameraZone::blendDefinition);
  t.Field("OnEnterStart", &CameraZone::OnEnterStart);
  t.Field("OnEnterEnd", &CameraZone::OnEnterEnd);
  t.Field("OnExitStart", &CameraZone::OnExitStart);
  t.Field("OnExitEnd", &CameraZone::OnExitEnd);
  t.Method("Enter", &CameraZone::Enter);
  t.Method("Exit", &CameraZone::Exit);
}

void CameraZone::PurgeHistory() {
  std::erase_if(history, [](const Ref<CameraZone>& z) { return !z; });
}

bool CameraZone::inHistory() const {
  return std::any_of(history.begin(), history.end(), [this](const Ref<CameraZone>& z) { return z.get() == this; });
}

void CameraZone::OnTriggerEnter(Collider& other) {
  if (other.CompareTag("Player")) Enter();
}

void CameraZone::OnTriggerExit(Collider& other) {
  if (other.CompareTag("Player")) Exit();
}

void CameraZone::Enter() {
  StopAllCoroutines();
  PurgeHistory();
  auto it = std::find_if(history.begin(), history.end(), [this](const Ref<CameraZone>& z) { return z.get() == this; });
  if (it != history.end() && vcamNew) {
    // Back before the exit finished: the zone's camera is still up, so no blend out and in.
    history.erase(it);
  } else {
    if (it != history.end()) history.erase(it);
    vcamNew = TemporaryCamera::Create("vcam_" + std::to_string(history.size()), rotateX, rotateY, distance);
    TemporaryCamera::SetBlend(blendDefinition);
  }
  // 10 + the number of zones up, so the zone entered last wins; a zone entered again while another one
  // already holds that number (it came up later) goes one above it, or the tie would go to the other.
  int priority = 10 + static_cast<int>(history.size()) + 1;
  for (const Ref<CameraZone>& z : history)
    if (z->vcamNew && z->vcamNew->priority >= priority) priority = z->vcamNew->priority + 1;
  history.push_back(this);
  vcamNew->priority = priority;
  StartCoroutine(EnterCR());
}

Routine CameraZone::EnterCR() {
  OnEnterStart.Invoke();
  co_await Wait::Seconds(blendDefinition.BlendTime());
  OnEnterEnd.Invoke();
}

void CameraZone::Exit() {
  StopAllCoroutines();
  StartCoroutine(ExitCR());
}

Routine CameraZone::ExitCR() {
  OnExitStart.Invoke();
  if (waitDuration > 0.f) co_await Wait::Seconds(waitDuration);
  TemporaryCamera::SetBlend(blendDefinition);
  PurgeHistory();
  std::erase(history, Ref<CameraZone>(this));
  TemporaryCamera::Release(vcamNew.get(), blendDefinition);
  vcamNew = nullptr;
  co_await Wait::Seconds(blendDefinition.BlendTime());
  OnExitEnd.Invoke();
}

void CameraZone::OnDestroy() {
  // A zone that goes with its camera up must not leave that camera over the gameplay one for good.
  if (inHistory()) {
    std::erase(history, Ref<CameraZone>(this));
    TemporaryCamera::Release(vcamNew.get(), blendDefinition);
  }
  vcamNew = nullptr;
}

}  // namespace ih
