#pragma once
// Follow-at-distance body of a virtual camera: the camera sits `cameraDistance` behind its follow target
// along the camera's own forward, so the target is in the middle of the picture (or at screenX,
// screenY). Damping smooths how the camera catches up with a moving target; 0 is rigid.
#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace ih {

class VirtualCamera;

class FramingBody : public Behaviour {
 public:
  float cameraDistance = 10.f;
  // Seconds for the camera to close nearly all of a sudden gap to the target (99 %); 0 follows rigidly.
  float damping = 1.f;
  // Where the target appears in the picture, 0..1 from the bottom-left.
  float screenX = 0.5f;
  float screenY = 0.5f;
  // Added to the target's position, in world space.
  Vector3 trackedObjectOffset;

  // Where the camera goes this frame; dt < 0 snaps to the target.
  Vector3 ComputePosition(const VirtualCamera& camera, Vector3 target, float dt, float aspect);
  // The next update snaps instead of damping.
  void ForgetPrevious() { hasPrevious_ = false; }

 private:
  Vector3 tracked_;
  bool hasPrevious_ = false;
};

}  // namespace ih
