#pragma once
// Keeps a label or icon parallel to the screen: after everything has moved it faces the way the camera
// looks, so text above a build site reads the same from wherever the camera is.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace ih {

class Billboard : public Behaviour {
 public:
  void Start() override;
  void LateUpdate() override;

 private:
  // The main camera's transform, from the first frame on (looked up again if that camera goes).
  Ref<Transform> cameraTransform_;
};

}  // namespace ih
