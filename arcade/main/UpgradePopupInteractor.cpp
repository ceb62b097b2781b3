/*
 * Opens the upgrades popup when the player enters the trigger and closes it when the player
 * leaves. The upgrader above is looked up once, at the end of the first frame, and until it is
 * found both trigger handlers do nothing. Opening clears canOpen and leaving sets it again, so one
 * visit opens the popup once.
 */
#include "arcade/main/UpgradePopupInteractor.h"

#include "arcade/main/UpgradesPopup.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(UpgradePopupInteractor, Behaviour) {
  t.Field("resourcePath", &UpgradePopupInteractor::resourcePath);
  t.Field("disable", &UpgradePopupInteractor::disable);
  t.Field("canOpen", &UpgradePopupInteractor::canOpen);
}

void UpgradePopupInteractor::Start() { StartCoroutine(StartCR()); }

Routine UpgradePopupInteractor::StartCR() {
  co_await Wait::EndOfFrame();
  upgrader = GetComponentInParent<Upgrader>(true);
}

void UpgradePopupInteractor::OnTriggerEnter(Collider& other) {
  if (!other.CompareTag("Player") || disable || !upgrader || !canOpen) return;
  canOpen = false;
  UpgradesPopup::Show(upgrader.get(), resourcePath);
}

void UpgradePopupInteractor::OnTriggerExit(Collider& other) {
  if (!other.CompareTag("Player") || disable || !upgrader) return;
  UpgradesPopup::hide();
  canOpen = true;
}

}  // namespace ih
