/*
 * Answers two questions about a camera's view, falling back to the main camera: whether a world
 * point is in the picture, and which world point lies behind a UI element.
 */
#include "ui/OrvoCameraExtensions.h"

#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace ih {

bool OrvoCameraExtensions::IsPointVisible(const Camera* camera, Vector3 point) {
  if (!camera) camera = Camera::main();
  if (!camera) return false;
  Vector3 v = camera->WorldToViewportPoint(point);
  // Depth is tested too, because a point behind the camera can still project to x and y between 0
  // and 1.
  return v.x > 0.f && v.x < 1.f && v.y > 0.f && v.y < 1.f && v.z > 0.f;
}

Vector3 OrvoCameraExtensions::OverlayCanvasElementWorldPosition(const Camera* camera,
                                                                const RectTransform* canvasElement, float depth) {
  if (!camera) camera = Camera::main();
  if (!camera || !canvasElement) return Vector3::zero();
  // Under a screen-overlay canvas world positions are screen pixels.
  Vector3 corners[4];
  canvasElement->GetWorldCorners(corners);
  Vector3 centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
  centre.z = depth < 0.f ? camera->nearClipPlane : depth;
  return camera->ScreenToWorldPoint(centre);
}

}  // namespace ih
