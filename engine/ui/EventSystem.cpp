/*
 * Forwards pointer queries to the current world's UiSystem and registers this component with it
 * while enabled. Without a current UiSystem the queries answer false, an empty list or null.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/UiSystem.h"

namespace ih {

IH_COMPONENT(EventSystem, Behaviour) { t.Field("pixelDragThreshold", &EventSystem::pixelDragThreshold); }

EventSystem* EventSystem::current() {
  UiSystem* ui = UiSystem::Current();
  if (!ui) return nullptr;
  if (EventSystem* e = ui->eventSystem()) return e;
  auto* go = new GameObject("EventSystem");
  // OnEnable is what makes the new component known to the UiSystem, for later calls to find.
  return go->AddComponent<EventSystem>();
}

bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  UiSystem* ui = UiSystem::Current();
  return ui && ui->IsPointerOverGameObject(pointerId);
}

void EventSystem::RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& results) const {
  // Cleared first, so a reused vector holds no old hits even when there is no UiSystem.
  results.clear();
  if (UiSystem* ui = UiSystem::Current()) ui->RaycastAll(screenPosition, results);
}

const PointerEventData* EventSystem::GetPointer(int pointerId) const {
  UiSystem* ui = UiSystem::Current();
  return ui ? ui->FindPointer(pointerId) : nullptr;
}

void EventSystem::OnEnable() {
  if (UiSystem* ui = UiSystem::Current()) ui->AddEventSystem(*this);
}

void EventSystem::OnDisable() {
  if (UiSystem* ui = UiSystem::Current()) ui->RemoveEventSystem(*this);
}

}  // namespace ih
