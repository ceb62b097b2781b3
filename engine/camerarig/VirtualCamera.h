#pragma once
// A virtual camera: a pose the real camera can take. The brain on the main camera follows the
// highest-priority enabled one (ties: the one enabled last) and blends between them when that changes.
// A FramingBody on the same object places it behind its follow target; without one the virtual camera
// is wherever its transform is. The rotation is always the object's own, set by designers or game code.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace ih {

class FramingBody;
class VirtualCameraRegistry;

struct LensSettings {
  float fieldOfView = 60.f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.f;
};

// Where a camera is and how it sees.
struct CameraState {
  Vector3 position;
  Quaternion rotation;
  LensSettings lens;
};

class VirtualCamera : public Behaviour {
 public:
  int priority = 10;
  Ref<Transform> follow;
  Ref<Transform> lookAt;  // kept for aim behaviours; the framing body does not turn the camera
  LensSettings lens;

  FramingBody* body() const;
  // Whether a brain shows this camera now (alone or as the target of a blend).
  bool isLive() const;
  // Grows each time a virtual camera is enabled; decides between equal priorities.
  uint64_t activationSerial() const { return serial_; }

  // Runs the body for this frame and moves the object there; a second call in the same frame (a second
  // brain) changes nothing. The brain calls it; dt < 0 snaps (no damping).
  void UpdateCameraState(float dt);
  CameraState state() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class CameraBrain;
  friend class VirtualCameraRegistry;
  uint64_t serial_ = 0;
  uint64_t updatedFrame_ = ~0ull;
  VirtualCameraRegistry* registry_ = nullptr;  // the world it is enabled in
  int liveCount_ = 0;                          // brains showing it
};

// The enabled virtual cameras of a world.
class VirtualCameraRegistry final : public WorldSystem {
 public:
  explicit VirtualCameraRegistry(World&) {}
  static VirtualCameraRegistry* Current();
  void Add(VirtualCamera& c);
  void Remove(VirtualCamera& c);
  const std::vector<VirtualCamera*>& cameras() const { return cameras_; }
  // Highest priority, then the most recently enabled; null when there is none.
  VirtualCamera* Best() const;
  uint64_t NextSerial() { return ++serial_; }

 private:
  std::vector<VirtualCamera*> cameras_;
  uint64_t serial_ = 0;
};

}  // namespace ih
