#pragma once
// Tween shortcuts for the UI; the component is the target, so the tween dies with it and
// Tweens::Kill(component) reaches it.
//
//   Tweens::AnchoredMove(panel, {0, -400}, 0.3f).SetEase(Ease::OutBack).SetUpdate(true);
//   Tweens::Fade(group, 0.f, 0.2f);
#include "engine/tween/Tween.h"

namespace ih {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;

namespace Tweens {

Tween AnchoredMove(RectTransform* t, Vector2 to, float seconds);
Tween SizeDelta(RectTransform* t, Vector2 to, float seconds);
Tween Color(Graphic* g, ih::Color to, float seconds);
// The colour's alpha only; the rest may change meanwhile.
Tween Fade(Graphic* g, float alpha, float seconds);
Tween Fade(CanvasGroup* g, float alpha, float seconds);
Tween FillAmount(Image* i, float to, float seconds);

}  // namespace Tweens

}  // namespace ih
