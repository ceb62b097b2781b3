/*
 * Carries one yes-or-no question from opening animation to answer. Open stores the two actions,
 * sets the text and starts the growth, and the buttons get their listeners when that ends. A press
 * goes to Close, whose animation ends by running the chosen action and destroying the object.
 */
#include "services/PrePermissionPopup.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "services/OrvoAppConfiguration.h"
#include "services/OrvoCore.h"

namespace ih {

IH_COMPONENT(PrePermissionPopup, Behaviour) {
  t.Field("_animParent", &PrePermissionPopup::_animParent);
  t.Field("_noButton", &PrePermissionPopup::_noButton);
  t.Field("_yesButton", &PrePermissionPopup::_yesButton);
  t.Field("_openAnim", &PrePermissionPopup::_openAnim);
  t.Field("_closeAnim", &PrePermissionPopup::_closeAnim);
  t.Field("_text", &PrePermissionPopup::_text);
  t.Field("_tmpText", &PrePermissionPopup::_tmpText);
  t.Field("_animDuration", &PrePermissionPopup::_animDuration);
}

void ScaleWithCurve(Transform& transform, float /*t*/, float f, const AnimationCurve& curve) {
  float c = curve.Evaluate(f);
  transform.set_localScale(Vector3(c, c, c));
}

void PrePermissionPopup::OnEnable() {
  // Starts invisible, so the popup does not show at full size before the first animation step.
  if (_animParent) _animParent->set_localScale(Vector3::zero());
}

void PrePermissionPopup::OnDestroy() {
  // Lets go of whatever the actions captured, also when the popup is destroyed unanswered.
  _noAction = nullptr;
  _yesAction = nullptr;
}

void PrePermissionPopup::SetButtonsInteractable(bool on) {
  if (_noButton) _noButton->set_interactable(on);
  if (_yesButton) _yesButton->set_interactable(on);
}

void PrePermissionPopup::Open(float duration, std::function<void()> noAction, std::function<void()> yesAction) {
  _noAction = std::move(noAction);
  _yesAction = std::move(yesAction);
  _closing = false;
  IRemoteConfigManager* remote = OrvoCore::RemoteConfigManager();
  if (remote && remote->IsInitalized()) {
    std::string content = remote->GetString(OrvoRemoteKeys::PrePermissionContent, "");
    // Without remote content the text already set on the components stays.
    if (!content.empty()) {
      if (_text) _text->set_text(content);
      if (_tmpText) _tmpText->set_text(content);
    }
  }
  SetButtonsInteractable(false);
  _animDuration = duration;
  StartCoroutine(AnimateCR(_openAnim, duration, [this] {
    // Added only now, so a press during the opening has no effect.
    if (_noButton) _noButton->onClick.AddListener([this] { Close(false); });
    if (_yesButton) _yesButton->onClick.AddListener([this] { Close(true); });
    SetButtonsInteractable(true);
  }));
}

void PrePermissionPopup::Close(bool yes) {
  if (_closing) return;  // one answer per popup
  _closing = true;
  SetButtonsInteractable(false);
  // Closing takes 0.66 of the opening time: 0.5 seconds open, 0.33 close.
  StartCoroutine(AnimateCR(_closeAnim, _animDuration * kCloseDurationFactor, [this, yes] {
    // Run from a copy, so the function stays alive if the action causes the members to be cleared.
    std::function<void()> action = yes ? _yesAction : _noAction;
    if (action) action();
    _noAction = nullptr;
    _yesAction = nullptr;
    Destroy(&gameObject());
  }));
}

Routine PrePermissionPopup::AnimateCR(AnimationCurve curve, float duration, std::function<void()> callback) {
  float t = 0;
  while (t < duration) {
    if (_animParent) ScaleWithCurve(*_animParent, t, t / duration, curve);
    t += Time::unscaledDeltaTime();
    co_await Wait::Frame();
  }
  // The loop stops short of f = 1, so the end pose is set here. A duration of 0 skips the loop and
  // its division and lands here directly.
  if (_animParent) ScaleWithCurve(*_animParent, t, 1.f, curve);
  if (callback) callback();
  Log::Info("Callback called");
}

}  // namespace ih
