/*
 * Builds tweens on common UI values. Each shortcut checks its component and hands To either a
 * getter and setter or a pointer to the field, along with the end value and the duration. A null
 * component ends in Missing instead of a tween.
 */
#include "engine/ui/UiTweens.h"

#include "engine/core/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace ih {

namespace {
// Logs a line such as "Tweens::FillAmount needs an image" and returns a default tween, which
// reports itself inactive.
Tween Missing(const char* what, const char* needs) {
  Log::Error(Str("Tweens::", what, " needs ", needs));
  return {};
}
}  // namespace

namespace Tweens {

Tween AnchoredMove(RectTransform* t, Vector2 to, float seconds) {
  if (!t) return Missing("AnchoredMove", "a rect transform");
  return To(t, [t] { return t->anchoredPosition(); }, [t](Vector2 v) { t->set_anchoredPosition(v); }, to, seconds);
}

Tween SizeDelta(RectTransform* t, Vector2 to, float seconds) {
  if (!t) return Missing("SizeDelta", "a rect transform");
  return To(t, [t] { return t->sizeDelta(); }, [t](Vector2 v) { t->set_sizeDelta(v); }, to, seconds);
}

Tween Color(Graphic* g, ih::Color to, float seconds) {
  if (!g) return Missing("Color", "a graphic");
  return To(g, &Graphic::color, to, seconds);
}

Tween Fade(Graphic* g, float alpha, float seconds) {
  if (!g) return Missing("Fade", "a graphic");
  // Alpha is a field within a field, which a pointer to a member of Graphic cannot name, so a
  // getter and setter reach it.
  return To(g, [g] { return g->color.a; }, [g](float a) { g->color.a = a; }, alpha, seconds);
}

Tween Fade(CanvasGroup* g, float alpha, float seconds) {
  if (!g) return Missing("Fade", "a canvas group");
  return To(g, &CanvasGroup::alpha, alpha, seconds);
}

Tween FillAmount(Image* i, float to, float seconds) {
  if (!i) return Missing("FillAmount", "an image");
  return To(i, &Image::fillAmount, to, seconds);
}

}  // namespace Tweens

}  // namespace ih
