#include "equipment/VehicleItemBase.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "vehicle/Vehicle.h"

namespace ih {

IH_COMPONENT(VehicleItemBase, Behaviour) {
  t.Field("activateWithFireButton", &VehicleItemBase::activateWithFireButton);
  t.Field("fireProgressImage", &VehicleItemBase::fireProgressImage);
  t.Field("active", &VehicleItemBase::active);
}

Vehicle* VehicleItemBase::ownerVehicle() {
  if (!mOwnerVehicle) mOwnerVehicle = GetComponentInParent<Vehicle>(true);
  return mOwnerVehicle.get();
}

}  // namespace ih
