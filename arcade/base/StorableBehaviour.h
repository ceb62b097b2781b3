#pragma once
// A component that keeps its state across runs in the preferences store, under a key made from the
// building hierarchy it sits in: "Town_Bakery_Shelf" for the object Shelf in the building Bakery that the
// building Town built. Permanent ones load on their first frame; each subclass saves when it changes.
#include <string>

#include "engine/core/Component.h"

namespace ih {

class BuildingBase;

class StorableBehaviour : public Behaviour {
 public:
  bool isPermanent = false;  // only permanent behaviours load and save

  // The nearest building on this object or above it (inactive ones too), looked up until one is found.
  virtual BuildingBase* parentBuilding();
  virtual void set_parentBuilding(BuildingBase* building);
  // Fixed at its first read: the building's key, "_", this object's name; the name alone without a
  // building. Renaming or moving the object afterwards keeps the key unless it is written.
  virtual std::string storageKey();
  virtual void set_storageKey(std::string key);

  void Start() override;
  virtual void Load() {}
  virtual void Save() {}

 private:
  Ref<BuildingBase> mParentBuilding;
  std::string mStorageKey;
};

}  // namespace ih
