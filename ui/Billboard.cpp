#include "ui/Billboard.h"

#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"

namespace ih {

IH_COMPONENT(Billboard, Behaviour) {}

void Billboard::Start() {
  if (Camera* main = Camera::main()) cameraTransform_ = &main->transform();
}

void Billboard::LateUpdate() {
  if (!cameraTransform_) {
    Start();
    if (!cameraTransform_) return;
  }
  // The camera's own up keeps the label upright on the screen, not just in the world.
  transform().set_rotation(Quaternion::LookRotation(cameraTransform_->forward(), cameraTransform_->up()));
}

}  // namespace ih
