#pragma once
// A value between minValue and maxValue picked by pressing or dragging along a track. The fill rect's
// anchors grow with the value and the handle rect's anchors follow it; both sit in rectangles that span
// the track (usually the "Fill Area" and "Handle Slide Area" children).
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace ih {

class RectTransform;

class Slider : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  Direction direction = Direction::LeftToRight;
  float minValue = 0.f;
  float maxValue = 1.f;
  bool wholeNumbers = false;
  UIEvent1<float> onValueChanged;

  float value() const { return Clamped(value_); }
  // Clamped (and rounded with wholeNumbers); onValueChanged when it changes.
  void set_value(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void set_normalizedValue(float n);

  void OnEnable() override;
  void OnPointerDown(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnInitializePotentialDrag(PointerEventData& eventData) override;

 private:
  friend struct UiAccess;
  float Clamped(float v) const;
  void Set(float v, bool notify);
  void UpdateVisuals();
  void FollowPointer(const PointerEventData& e);
  float value_ = 0.f;
};

}  // namespace ih
