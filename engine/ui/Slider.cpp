/*
 * Turns presses and drags along a track into a number, and shows it by moving the anchors of the
 * fill and the handle. A pointer position becomes a fraction of the track, then a value, and ends
 * in Set, which clamps, stores, redraws and notifies in that order. The registered field writes
 * the stored value directly, so OnEnable passes it through Set once, silently.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIEventTraits.h"
#include "engine/ui/UiAccess.h"

namespace ih {

using SliderDirection = Slider::Direction;
IH_ENUM(SliderDirection, {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});

void UiAccess::Fields(TypeBuilder<Slider>& t) {
  t.Field("fillRect", &Slider::fillRect);
  t.Field("handleRect", &Slider::handleRect);
  t.Field("direction", &Slider::direction);
  t.Field("minValue", &Slider::minValue);
  t.Field("maxValue", &Slider::maxValue);
  t.Field("wholeNumbers", &Slider::wholeNumbers);
  t.Field("value", &Slider::value_);
  t.Field("onValueChanged", &Slider::onValueChanged);
}

IH_COMPONENT(Slider, Selectable) { UiAccess::Fields(t); }

// The limits may come in either order: with minValue 10 and maxValue 0 the range is still 0 to 10.
// NaN or an infinity is replaced by the lower limit first.
float Slider::Clamped(float v) const {
  float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
  if (!std::isfinite(v)) v = lo;
  v = Mathf::Clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::set_value(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify) {
  v = Clamped(v);
  // Compared before the store. Listeners run last, so they see the new value and anchors, and
  // nothing here touches the slider after them.
  bool changed = v != value_;
  value_ = v;
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(v);
}

float Slider::normalizedValue() const {
  if (minValue == maxValue) return 0.f;
  return Mathf::InverseLerp(minValue, maxValue, value());
}

void Slider::set_normalizedValue(float n) { set_value(Mathf::Lerp(minValue, maxValue, n)); }

void Slider::OnEnable() {
  Selectable::OnEnable();
  Set(value_, false);
}

void Slider::UpdateVisuals() {
  const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  // Reversed directions measure from the far end: for RightToLeft at 0.25 the fill spans 0.75 to 1
  // and the handle sits at 0.75.
  const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  const int axis = vertical ? 1 : 0;
  float n = normalizedValue();
  auto at = [&](Vector2& v, float x) { (axis ? v.y : v.x) = x; };
  if (RectTransform* f = fillRect.get()) {
    Vector2 mn = f->anchorMin(), mx = f->anchorMax();
    at(mn, reversed ? 1.f - n : 0.f);
    at(mx, reversed ? 1.f : n);
    f->set_anchorMin(mn);
    f->set_anchorMax(mx);
  }
  if (RectTransform* h = handleRect.get()) {
    Vector2 mn = h->anchorMin(), mx = h->anchorMax();
    float p = reversed ? 1.f - n : n;
    at(mn, p);
    at(mx, p);
    h->set_anchorMin(mn);
    h->set_anchorMax(mx);
  }
}

void Slider::FollowPointer(const PointerEventData& e) {
  // The track is what the handle (or else the fill) slides in.
  RectTransform* moving = handleRect ? handleRect.get() : fillRect.get();
  auto* track = moving ? dynamic_cast<RectTransform*>(moving->parent()) : nullptr;
  if (!track) track = dynamic_cast<RectTransform*>(&transform());
  Vector2 local;
  if (!track || !track->ScreenPointToLocalPoint(e.position, local)) return;
  Rect r = track->rect();
  const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
  const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  float len = vertical ? r.height : r.width;
  // Written as a negation so that NaN is refused along with zero and negative lengths.
  if (!(len > 0.f)) return;
  // With a track at x -100, width 200 and the pointer at 50 this gives 0.75, or 0.25 once
  // reversed. A pointer past the ends gives a fraction outside 0 to 1; Set limits the value.
  float n = vertical ? (local.y - r.y) / len : (local.x - r.x) / len;
  set_normalizedValue(reversed ? 1.f - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (e.button == PointerButton::Left && IsInteractable()) FollowPointer(e);
}

void Slider::OnDrag(PointerEventData& e) {
  if (e.button == PointerButton::Left && IsInteractable()) FollowPointer(e);
}

void Slider::OnInitializePotentialDrag(PointerEventData& e) { e.useDragThreshold = false; }

}  // namespace ih
