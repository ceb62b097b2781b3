/*
 * Turns pointer positions into a stick vector and moves the knob to match. Press and drag share
 * one path, OnDrag, which writes input; release zeroes it. Direction reads input and applies
 * snapping on the way out, so the knob keeps following the finger smoothly even when the reported
 * direction jumps between -1, 0 and 1. Start has to run first, as it finds the canvas whose scale
 * OnDrag uses and centres the knob's anchors.
 */
#include "vehicle/Joystick.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace ih {

IH_ENUM(AxisOptions, {{"Both", 0}, {"Horizontal", 1}, {"Vertical", 2}});

IH_COMPONENT(Joystick, JoystickBase) {
  t.Field("handleRange", &Joystick::handleRange);
  t.Field("deadZone", &Joystick::deadZone);
  t.Field("axisOptions", &Joystick::axisOptions);
  t.Field("snapX", &Joystick::snapX);
  t.Field("snapY", &Joystick::snapY);
  t.Field("background", &Joystick::background);
  t.Field("handle", &Joystick::handle);
  t.Field("backgroundImage", &Joystick::backgroundImage);
}

IH_COMPONENT(FixedJoystick, Joystick) {}

Canvas* Joystick::canvas() const { return canvas_.get(); }

RectTransform* Joystick::baseRect() const { return dynamic_cast<RectTransform*>(&transform()); }

Vector2 Joystick::Direction() const {
  return {snapX ? SnapFloat(input.x, AxisOptions::Horizontal) : input.x,
          snapY ? SnapFloat(input.y, AxisOptions::Vertical) : input.y};
}

// The value supplies only the sign; with both axes on, the angle comes from the whole input. Input
// (0.5, 0.1) lies about 79 degrees from up, so x snaps to 1 and y to 0.
float Joystick::SnapFloat(float value, AxisOptions snapAxis) const {
  // Without this a centred stick would read -1, because the sign test below counts 0 as negative.
  if (value == 0.f) return 0.f;
  float sign = value > 0.f ? 1.f : -1.f;
  if (axisOptions != AxisOptions::Both) return sign;
  // Eight sectors of 45 degrees: a component reads 0 while the stick is within 22.5 degrees of the
  // other axis, and ±1 otherwise.
  float angle = Vector2::Angle(input, Vector2::up());
  if (snapAxis == AxisOptions::Horizontal) return angle < 22.5f || angle > 157.5f ? 0.f : sign;
  return angle > 67.5f && angle < 112.5f ? 0.f : sign;
}

void Joystick::Start() {
  canvas_ = GetComponentInParent<Canvas>();
  if (!canvas_) Log::Error("The Joystick is not placed inside a canvas");
  const Vector2 center{0.5f, 0.5f};
  if (background) background->set_pivot(center);
  // With anchors and pivot in the middle, an anchored position of zero is the base's centre, which
  // OnDrag and OnPointerUp rely on.
  if (handle) {
    handle->set_anchorMin(center);
    handle->set_anchorMax(center);
    handle->set_pivot(center);
    handle->set_anchoredPosition(Vector2::zero());
  }
}

// A press off the centre steers at once, before the finger moves.
void Joystick::OnPointerDown(PointerEventData& eventData) { OnDrag(eventData); }

void Joystick::OnInitializePotentialDrag(PointerEventData& eventData) { eventData.useDragThreshold = false; }

void Joystick::OnDrag(PointerEventData& eventData) {
  if (!background) return;
  Rect r = background->ScreenRect();
  Vector2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  Vector2 radius = background->sizeDelta() * 0.5f;
  float scale = canvas_ ? canvas_->scaleFactor() : 1.f;
  // Guards the divisions below; input and knob keep their last state.
  if (radius.x <= 0.f || radius.y <= 0.f || scale <= 0.f) return;
  Vector2 offset = eventData.position - centre;
  // The radius is in canvas units and the offset in screen pixels, hence the scale. With radius
  // 100 and scale 2, an offset of 100 pixels gives 0.5.
  input = {offset.x / (radius.x * scale), offset.y / (radius.y * scale)};
  // The unused axis is dropped before the length is taken, so the dead zone and the limit of 1
  // judge only the axis in use.
  if (axisOptions == AxisOptions::Horizontal) input.y = 0.f;
  if (axisOptions == AxisOptions::Vertical) input.x = 0.f;
  float length = input.magnitude();
  // The dead zone cuts off without rescaling: at 0.2, a length of 0.2 reads zero but 0.21 stays
  // 0.21.
  if (length <= deadZone)
    input = Vector2::zero();
  else if (length > 1.f)
    input = input / length;
  if (handle) handle->set_anchoredPosition({input.x * radius.x * handleRange, input.y * radius.y * handleRange});
}

void Joystick::OnPointerUp(PointerEventData& eventData) {
  (void)eventData;
  input = Vector2::zero();
  if (handle) handle->set_anchoredPosition(Vector2::zero());
}

// Zero is also the answer when the conversion fails, so a caller cannot tell the two apart.
Vector2 Joystick::ScreenPointToAnchoredPosition(Vector2 screenPosition) const {
  RectTransform* area = baseRect();
  Vector2 local;
  if (!area || !background || !area->ScreenPointToLocalPoint(screenPosition, local)) return Vector2::zero();
  // Local points are measured from the area's pivot; an anchored position from the point the base's
  // anchors mark in the area (blended by its pivot when they are apart).
  Rect r = area->rect();
  Vector2 lo = background->anchorMin(), hi = background->anchorMax(), pivot = background->pivot();
  Vector2 anchor{lo.x + (hi.x - lo.x) * pivot.x, lo.y + (hi.y - lo.y) * pivot.y};
  // With r.x -200, width 400 and anchor 0.5, a local x of 50 becomes 50 + 200 - 200 = 50; with
  // anchor 0 it becomes 250.
  return {local.x - r.x - anchor.x * r.width, local.y - r.y - anchor.y * r.height};
}

}  // namespace ih
