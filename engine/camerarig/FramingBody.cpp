/*
 * Computes a virtual camera's position from its target, damping only the tracked point, so changes
 * of distance or screen position act at once.
 */
#include "engine/camerarig/FramingBody.h"

#include <cmath>

#include "engine/camerarig/VirtualCamera.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(FramingBody, Behaviour) {
  t.Field("cameraDistance", &FramingBody::cameraDistance);
  t.Field("damping", &FramingBody::damping);
  t.Field("screenX", &FramingBody::screenX);
  t.Field("screenY", &FramingBody::screenY);
  t.Field("trackedObjectOffset", &FramingBody::trackedObjectOffset);
}

namespace {
constexpr float kLogResidual = 4.6051702f;  // -ln(0.01): what is left of a gap after `damping` seconds
}

Vector3 FramingBody::ComputePosition(const VirtualCamera& camera, Vector3 target, float dt, float aspect) {
  Vector3 goal = target + trackedObjectOffset;
  if (!hasPrevious_ || dt < 0.f || damping <= 0.f) {
    tracked_ = goal;
  } else if (dt > 0.f) {
    // Exponential decay gives the same result however the time is split into frames. With damping
    // 0.5 and dt 0.1, about 60 % of the gap closes per step.
    tracked_ += (goal - tracked_) * (1.f - std::exp(-kLogResidual * dt / damping));
  }
  hasPrevious_ = true;

  Quaternion r = camera.transform().rotation();
  float height = 2.f * cameraDistance * std::tan(camera.lens.fieldOfView * 0.5f * Mathf::Deg2Rad);
  float width = height * aspect;
  // At screenX 0.7 the camera shifts left by 0.2 of the picture's width, which puts the target
  // right of centre.
  return tracked_ - (r * Vector3::forward()) * cameraDistance + (r * Vector3::right()) * ((0.5f - screenX) * width) +
         (r * Vector3::up()) * ((0.5f - screenY) * height);
}

}  // namespace ih
