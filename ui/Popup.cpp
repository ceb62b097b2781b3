/*
 * Runs the opening and closing scale tweens of a popup's inner panel; each first kills the panel's
 * running tween, so closing can interrupt opening.
 */
#include "ui/Popup.h"

#include "engine/core/Transform.h"
#include "engine/tween/Tween.h"

namespace ih::Popup {

void ScaleIn(Transform& panel, float fromScale, float seconds) {
  Tweens::Kill(&panel);
  panel.set_localScale(Vector3::one() * fromScale);
  Tweens::Scale(&panel, Vector3::one(), seconds).SetEase(Ease::OutBack).SetUpdate(true);
}

void ScaleOut(Transform& panel, float seconds, std::function<void()> done) {
  Tweens::Kill(&panel);
  // No starting scale is set, unlike in ScaleIn, so a panel closed halfway through opening does
  // not jump.
  Tweens::Scale(&panel, Vector3::zero(), seconds).SetEase(Ease::InBack).SetUpdate(true).OnComplete(std::move(done));
}

}  // namespace ih::Popup
