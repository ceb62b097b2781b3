#pragma once
// The on-screen stick: a base image and a knob under a touch area. Dragging from a press gives a
// direction of length at most 1 from the base's centre; letting go returns it to zero.
#include "engine/math/Vector.h"
#include "engine/ui/PointerEvents.h"
#include "vehicle/JoystickBase.h"

namespace ih {

class Canvas;
class Image;
class RectTransform;

enum class AxisOptions : int { Both = 0, Horizontal = 1, Vertical = 2 };

class Joystick : public JoystickBase,
                 public IPointerDownHandler,
                 public IDragHandler,
                 public IPointerUpHandler,
                 public IInitializePotentialDragHandler {
 public:
  float handleRange = 1.f;  // how far the knob may travel, as a fraction of the base's radius
  float deadZone = 0.f;     // input lengths up to this read as zero
  AxisOptions axisOptions = AxisOptions::Both;
  bool snapX = false;  // the component reads -1, 0 or 1, by the stick's angle
  bool snapY = false;
  Ref<RectTransform> background;  // the stick's base
  Ref<RectTransform> handle;      // the knob, a child of the base
  Ref<Image> backgroundImage;
  Vector2 input;

  // The input, with the snapped components snapped.
  Vector2 Direction() const override;

  void Start() override;
  void OnPointerDown(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  // A stick follows the finger from its first movement, without the drag threshold.
  void OnInitializePotentialDrag(PointerEventData& eventData) override;

  RectTransform* baseRect() const;  // the touch area: this object's own rectangle
  Canvas* canvas() const;

 protected:
  // A screen point as the base's anchored position inside the touch area.
  Vector2 ScreenPointToAnchoredPosition(Vector2 screenPosition) const;

 private:
  float SnapFloat(float value, AxisOptions snapAxis) const;
  Ref<Canvas> canvas_;
};

// A stick that stays where it was placed.
class FixedJoystick : public Joystick {};

}  // namespace ih
