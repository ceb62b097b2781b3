#pragma once
// A stand in the menu's 3D scene that one body is parked on, with the virtual camera that frames it.
// Only the chosen body's stand camera is enabled, so the camera rig blends from stand to stand.
#include "engine/core/Component.h"

namespace ih {

class VirtualCamera;

class VehicleStand : public Behaviour {
 public:
  Ref<VirtualCamera> vCam;

  void SetCameraActive(bool _state);
  bool IsCameraActive() const;
};

}  // namespace ih
