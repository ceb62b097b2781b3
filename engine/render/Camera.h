#pragma once
// The camera the scene is drawn from. Camera::main() is the first enabled camera tagged "MainCamera".
// Projections use the same maths as the desktop renderer (CameraMath), so headless code gets the
// answers the picture shows. The world is left-handed: +x is on the right of the screen.
//
// Viewport points run from (0, 0) bottom-left to (1, 1) top-right; screen points are pixels of the
// Screen from the bottom-left; z is the distance in front of the camera.
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/Ray.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"

namespace ih {

class Camera : public Behaviour {
 public:
  float fieldOfView = 60.f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.f;
  Color backgroundColor{0.19215687f, 0.3019608f, 0.4745098f, 1.f};

  static Camera* main();
  // Every enabled camera, in the order they were enabled (may contain nulls).
  static const std::vector<Camera*>* all();

  // Screen width over height.
  float aspect() const;
  int pixelWidth() const;
  int pixelHeight() const;
  RenderCamera renderCamera() const;

  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 ScreenToViewportPoint(Vector3 screen) const;
  Vector3 ViewportToScreenPoint(Vector3 viewport) const;
  // From the near plane through the point, unit direction.
  Ray ViewportPointToRay(Vector3 viewport) const;
  Ray ScreenPointToRay(Vector3 screen) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  RenderRegistration reg_;
};

}  // namespace ih
