#pragma once
// The pre-permission popup: a message with No and Yes. It grows in along its open curve, takes one
// answer, shrinks along its close curve and then reports the answer and removes itself. Both curves run
// on real time, because the game is paused while the popup is up.
#include <functional>

#include "engine/core/Component.h"
#include "engine/math/AnimationCurve.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace ih {

class PrePermissionPopup : public Behaviour {
 public:
  Ref<Transform> _animParent;  // the part that scales
  Ref<Button> _noButton;
  Ref<Button> _yesButton;
  AnimationCurve _openAnim;   // normalised time → uniform scale
  AnimationCurve _closeAnim;
  Ref<Text> _text;            // the message, in either or both
  Ref<Text> _tmpText;
  float _animDuration = 0;

  void Open(float duration, std::function<void()> noAction, std::function<void()> yesAction);

  void OnEnable() override;
  void OnDestroy() override;

  static constexpr float kCloseDurationFactor = 0.66f;

 private:
  void Close(bool yes);
  void SetButtonsInteractable(bool on);
  Routine AnimateCR(AnimationCurve curve, float duration, std::function<void()> callback);

  std::function<void()> _noAction;
  std::function<void()> _yesAction;
  bool _closing = false;
};

// Local scale (c, c, c) with c = curve(f); `t` is the elapsed time the caller is at.
void ScaleWithCurve(Transform& transform, float t, float f, const AnimationCurve& curve);

}  // namespace ih
