#pragma once
// Camera questions the idle-arcade scenes ask: is a world point on screen, and which world point lies
// behind a HUD element (where a collected item should fly so that it seems to land in the counter).
#include "engine/math/Vector.h"

namespace ih {

class Camera;
class RectTransform;

class OrvoCameraExtensions {
 public:
  // True when the point projects strictly inside the picture (0 < x < 1, 0 < y < 1 in viewport terms) and
  // lies in front of the camera. A null camera means the main camera; with none, false.
  static bool IsPointVisible(const Camera* camera, Vector3 point);
  // The world point `depth` units in front of `camera` behind the centre of a screen-overlay UI element
  // (the mean of its four corners); a negative depth means the near clip plane. A null camera means the
  // main camera; with no camera or no element it is the origin.
  static Vector3 OverlayCanvasElementWorldPosition(const Camera* camera, const RectTransform* canvasElement,
                                                   float depth);
};

}  // namespace ih
