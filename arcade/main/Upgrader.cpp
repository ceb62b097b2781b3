/*
 * Gives each upgrade its owner in Awake, then at the end of the frame finds the shop, keys the
 * upgrades and only after that reports ready.
 */
#include "arcade/main/Upgrader.h"

#include "arcade/main/Shop.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(Upgrader, Behaviour) { t.Field("upgrades", &Upgrader::upgrades); }

void Upgrader::Awake() {
  for (UpgradeItem& upgrade : upgrades) upgrade.ownerUpgrader = this;
}

void Upgrader::Start() { StartCoroutine(StartCR()); }

Routine Upgrader::StartCR() {
  co_await Wait::EndOfFrame();
  ownerShop = GetComponentInParent<Shop>(true);
  for (UpgradeItem& upgrade : upgrades) upgrade.SetStorageKey(this);
  ready_ = true;
}

}  // namespace ih
