#pragma once
// The short-lived virtual cameras the focus manager and the camera zones put over the gameplay camera:
// a copy of whatever the rig shows now, so lens, damping and framing match, re-aimed and raised above it.
// Dropping one to priority 0 lets the rig blend back; it is destroyed once that blend is surely over.
#include <string>

#include "engine/camerarig/CameraBrain.h"
#include "engine/camerarig/VirtualCamera.h"

namespace ih {

class TemporaryCamera {
 public:
  // The brain on the main camera, else any brain in the scene; null when there is none.
  static CameraBrain* Brain();
  // What the rig shows now: the brain's live camera, else the main virtual camera, else the best enabled
  // one. Null when the scene has no virtual camera at all.
  static VirtualCamera* Live();
  // A copy of the live camera named `name`, turned to (rotateX, rotateY, 0) and, when it frames at a
  // distance, at `distance`. Without any camera to copy it is a fresh one with a framing body, so the
  // move still happens. The copy is a root object and keeps the original's priority until set.
  static VirtualCamera* Create(const std::string& name, float rotateX, float rotateY, float distance);
  // The rig's default blend for the next switch (nothing without a brain).
  static void SetBlend(const CameraBlendDefinition& blend);
  // Priority 0 now, destroyed after twice the blend time (the blend back has finished by then).
  static void Release(VirtualCamera* camera, const CameraBlendDefinition& blend);
};

}  // namespace ih
