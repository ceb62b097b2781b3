/*
 * Switches the stand's camera on and off; with no camera set, switching does nothing and the stand
 * reads as inactive.
 */
#include "ui/VehicleStand.h"

#include "engine/camerarig/VirtualCamera.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(VehicleStand, Behaviour) { t.Field("vCam", &VehicleStand::vCam); }

void VehicleStand::SetCameraActive(bool _state) {
  if (vCam) vCam->set_enabled(_state);
}

bool VehicleStand::IsCameraActive() const { return vCam && vCam->enabled(); }

}  // namespace ih
