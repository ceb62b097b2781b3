/*
 * Finds the virtual camera the rig shows, copies it onto a new object with another angle and
 * distance, and later retires the copy. Create copies what Live returns, and Live asks the brain
 * from Brain before its fallbacks. Create leaves the priority alone, so the caller has to raise
 * it, and should call SetBlend before that if the switch needs its own blend.
 */
#include "ui/TemporaryCamera.h"

#include "engine/camerarig/FramingBody.h"
#include "engine/core/World.h"
#include "engine/reflect/Instantiate.h"
#include "engine/render/Camera.h"
#include "game/Lazy.h"

namespace ih {

CameraBrain* TemporaryCamera::Brain() {
  if (Camera* main = Camera::main())
    if (auto* brain = main->GetComponent<CameraBrain>()) return brain;
  return FindObjectOfType<CameraBrain>();
}

VirtualCamera* TemporaryCamera::Live() {
  if (CameraBrain* brain = Brain())
    if (VirtualCamera* live = brain->ActiveVirtualCamera()) return live;
  if (Lazy::mainVcam) return Lazy::mainVcam.get();
  VirtualCameraRegistry* registry = VirtualCameraRegistry::Current();
  return registry ? registry->Best() : nullptr;
}

VirtualCamera* TemporaryCamera::Create(const std::string& name, float rotateX, float rotateY, float distance) {
  // Only the camera and its body are copied: whatever else sits on the gameplay camera's object (and
  // might register itself somewhere) must not be duplicated.
  auto* go = new GameObject(name);
  VirtualCamera* camera = nullptr;
  if (VirtualCamera* live = Live()) {
    // The position stays as copied; the rotation is replaced below by the requested angles.
    go->transform().SetPositionAndRotation(live->transform().position(), live->transform().rotation());
    camera = static_cast<VirtualCamera*>(AddComponentCopy(*go, *live));
    if (FramingBody* body = live->body()) AddComponentCopy(*go, *body);
  }
  if (!camera) {
    camera = go->AddComponent<VirtualCamera>();
    go->AddComponent<FramingBody>();
  }
  camera->transform().set_rotation(Quaternion::Euler(rotateX, rotateY, 0.f));
  if (FramingBody* body = camera->body()) body->cameraDistance = distance;
  return camera;
}

void TemporaryCamera::SetBlend(const CameraBlendDefinition& blend) {
  if (CameraBrain* brain = Brain()) brain->defaultBlend = blend;
}

void TemporaryCamera::Release(VirtualCamera* camera, const CameraBlendDefinition& blend) {
  if (!camera) return;
  camera->priority = 0;
  // A blend of 0.5 seconds keeps the object for 1 second, so the rig still has a camera to blend
  // from.
  Destroy(&camera->gameObject(), 2.f * blend.BlendTime());
}

}  // namespace ih
