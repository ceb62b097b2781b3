/*
 * Positions virtual cameras and keeps the list the brain chooses from. Enabling a camera adds it
 * to the current world's registry with a fresh serial, and disabling removes it. The brain then
 * calls UpdateCameraState on each and reads state() from the one Best returns.
 */
#include "engine/camerarig/VirtualCamera.h"

#include <algorithm>

#include "engine/camerarig/FramingBody.h"
#include "engine/core/GameObject.h"
#include "engine/device/Device.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_WORLD_SYSTEM(VirtualCameraRegistry, 900);

IH_RECORD(LensSettings) {
  t.Field("fieldOfView", &LensSettings::fieldOfView);
  t.Field("nearClipPlane", &LensSettings::nearClipPlane);
  t.Field("farClipPlane", &LensSettings::farClipPlane);
}
IH_COMPONENT(VirtualCamera, Behaviour) {
  t.Field("priority", &VirtualCamera::priority);
  t.Field("follow", &VirtualCamera::follow);
  t.Field("lookAt", &VirtualCamera::lookAt);
  t.Field("lens", &VirtualCamera::lens);
}

FramingBody* VirtualCamera::body() const { return GetComponent<FramingBody>(); }

bool VirtualCamera::isLive() const { return liveCount_ > 0; }

void VirtualCamera::UpdateCameraState(float dt) {
  if (updatedFrame_ == Time::frameCount()) return;
  // Marked before the early return below. When two brains run in one frame, the first one's dt is
  // the one that counts.
  updatedFrame_ = Time::frameCount();
  FramingBody* b = body();
  if (!b || !b->isActiveAndEnabled() || !follow) return;
  float aspect = static_cast<float>(Device::screenWidth()) / static_cast<float>(std::max(1, Device::screenHeight()));
  transform().set_position(b->ComputePosition(*this, follow->position(), dt, aspect));
}

CameraState VirtualCamera::state() const { return {transform().position(), transform().rotation(), lens}; }

void VirtualCamera::OnEnable() {
  // A camera that was off for a while would otherwise glide in from its old tracked point.
  if (FramingBody* b = body()) b->ForgetPrevious();
  if (registry_) return;
  if (VirtualCameraRegistry* r = VirtualCameraRegistry::Current()) {
    registry_ = r;
    r->Add(*this);
  }
}

void VirtualCamera::OnDisable() {
  if (registry_) registry_->Remove(*this);
  registry_ = nullptr;
}

// ---- registry -------------------------------------------------------------------------------------------

VirtualCameraRegistry* VirtualCameraRegistry::Current() {
  World* w = World::CurrentOrNull();
  return w ? w->GetSystem<VirtualCameraRegistry>() : nullptr;
}

void VirtualCameraRegistry::Add(VirtualCamera& c) {
  c.serial_ = NextSerial();
  cameras_.push_back(&c);
}

// The list holds plain pointers, so a camera must leave it before it is destroyed.
void VirtualCameraRegistry::Remove(VirtualCamera& c) { std::erase(cameras_, &c); }

VirtualCamera* VirtualCameraRegistry::Best() const {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* c : cameras_) {
    // Priorities are compared afresh on each call, so game code can change them at any time.
    // Serials do not repeat, so a tie always has one winner.
    if (!best || c->priority > best->priority ||
        (c->priority == best->priority && c->activationSerial() > best->activationSerial()))
      best = c;
  }
  return best;
}

}  // namespace ih
