/*
 * Converts points between world, viewport and screen space, and finds the enabled cameras of the
 * current RenderSystem. OnEnable and OnDisable enter and remove the camera through reg_, and
 * main() and all() read that list. Screen conversions only scale by the screen size and then hand
 * over to the viewport ones, which use the transform, field of view and aspect as they are at the
 * call.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/device/Device.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(Camera, Behaviour) {
  t.Field("fieldOfView", &Camera::fieldOfView);
  t.Field("nearClipPlane", &Camera::nearClipPlane);
  t.Field("farClipPlane", &Camera::farClipPlane);
  t.Field("backgroundColor", &Camera::backgroundColor);
}

Camera* Camera::main() {
  RenderSystem* s = RenderSystem::Current();
  if (!s) return nullptr;
  // The list may hold nulls, so an entry is tested before its tag is read; the first match wins.
  for (Camera* c : s->cameras().items())
    if (c && c->gameObject().CompareTag("MainCamera")) return c;
  return nullptr;
}

const std::vector<Camera*>* Camera::all() {
  RenderSystem* s = RenderSystem::Current();
  return s ? &s->cameras().items() : nullptr;
}

void Camera::OnEnable() { RenderSystem::Register(*this, reg_); }
void Camera::OnDisable() { RenderSystem::Unregister(*this, reg_); }

int Camera::pixelWidth() const { return Device::screenWidth(); }
int Camera::pixelHeight() const { return Device::screenHeight(); }
float Camera::aspect() const {
  // The casts come before the division, so 1600 by 900 gives 1.78 and not 1; a height of 0 counts
  // as 1 to avoid dividing by zero.
  return static_cast<float>(Device::screenWidth()) / static_cast<float>(std::max(1, Device::screenHeight()));
}

RenderCamera Camera::renderCamera() const {
  RenderCamera c;
  c.position = transform().position();
  c.rotation = transform().rotation();
  c.fieldOfView = fieldOfView;
  c.nearClipPlane = nearClipPlane;
  c.farClipPlane = farClipPlane;
  return c;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  return CameraMath::WorldToViewportPoint(renderCamera(), aspect(), world);
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
  return {v.x * static_cast<float>(pixelWidth()), v.y * static_cast<float>(pixelHeight()), v.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
  return {s.x / static_cast<float>(std::max(1, pixelWidth())), s.y / static_cast<float>(std::max(1, pixelHeight())),
          s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
  // t is half the height of the view at distance 1. At 60 degrees it is about 0.577, so the
  // viewport point (0.5, 1, 10) lies 5.77 above the view axis.
  float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
  Vector3 local{(v.x * 2.f - 1.f) * t * aspect() * v.z, (v.y * 2.f - 1.f) * t * v.z, v.z};
  return transform().position() + transform().rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const { return ViewportToWorldPoint(ScreenToViewportPoint(s)); }

Ray Camera::ViewportPointToRay(Vector3 v) const {
  // nearClipPlane takes the place of v.z, so the depth passed in has no effect on the ray.
  Vector3 onNear = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
  return Ray(onNear, CameraMath::ViewportPointToDirection(renderCamera(), aspect(), {v.x, v.y}));
}

Ray Camera::ScreenPointToRay(Vector3 s) const { return ViewportPointToRay(ScreenToViewportPoint(s)); }

}  // namespace ih
