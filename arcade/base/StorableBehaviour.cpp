#include "arcade/base/StorableBehaviour.h"

#include "arcade/base/BuildingBase.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(StorableBehaviour, Behaviour) {
  // The building and key caches are not registered: a copy of a live object must find its own.
  t.Field("isPermanent", &StorableBehaviour::isPermanent);
}

BuildingBase* StorableBehaviour::parentBuilding() {
  if (!mParentBuilding) mParentBuilding = GetComponentInParent<BuildingBase>(true);
  return mParentBuilding.get();
}

void StorableBehaviour::set_parentBuilding(BuildingBase* building) { mParentBuilding = building; }

std::string StorableBehaviour::storageKey() {
  if (!mStorageKey.empty()) return mStorageKey;
  BuildingBase* building = parentBuilding();
  mStorageKey = building ? building->storageKey() + "_" + gameObject().name() : gameObject().name();
  return mStorageKey;
}

void StorableBehaviour::set_storageKey(std::string key) { mStorageKey = std::move(key); }

void StorableBehaviour::Start() {
  if (isPermanent) Load();
}

}  // namespace ih
