#include "app/DesktopControls.h"

#include <cmath>

#include "app/Autopilot.h"
#include "arcade/main/Player.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "game/GameManager.h"
#include "game/Lazy.h"
#include "ui/GameHud.h"
#include "ui/SettingsPopup.h"
#include "vehicle/Joystick.h"
#include "vehicle/JoystickSkillButton.h"
#include "vehicle/VehicleJoystick.h"

namespace ih {

namespace {

Vector2 Centre(const Rect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }

RectTransform* RectOf(Component* c) { return c ? dynamic_cast<RectTransform*>(&c->transform()) : nullptr; }

RectTransform* RectOf(Transform* t) { return dynamic_cast<RectTransform*>(t); }

// The level's on-screen controls while they are up.
VehicleJoystick* CarControls() {
  if (!Lazy::gameManager || !Lazy::gameManager->gameJoystick) return nullptr;
  auto* controls = dynamic_cast<VehicleJoystick*>(Lazy::gameManager->gameJoystick.get());
  return controls && controls->isActiveAndEnabled() ? controls : nullptr;
}

// The town's stick while its figure walks by it.
Joystick* WalkStick() {
  if (!Lazy::player || !Lazy::player->isActiveAndEnabled()) return nullptr;
  auto* stick = dynamic_cast<Joystick*>(Lazy::player->joystick.get());
  return stick && stick->isActiveAndEnabled() ? stick : nullptr;
}

bool Shift() { return Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift); }

}  // namespace



Vector2 DesktopControls::PadStick(Vector2 raw) {
  const float length = raw.magnitude();
  if (!(length > kPadDeadZone)) return Vector2::zero();
  const float scaled = std::fmin((length - kPadDeadZone) / (1.f - kPadDeadZone), 1.f);
  return raw * (scaled / length);
}

void DesktopControls::LiftAll() {
  stick_.Lift();
  turbo_.Lift();
  fire_.Lift();
  tap_.Lift();
  tapDown_ = false;
  keyPush_ = push_ = Vector2::zero();
}

void DesktopControls::Hold(Finger& f, RectTransform* button, bool wanted) {
  if (!wanted) return f.Lift();
  // Once down the finger stays, as a thumb does when something slides over the button.
  if (!f.down && AutopilotPressable(button)) f.Press(Centre(button->ScreenRect()));
}

Vector2 DesktopControls::KeyTarget(bool wasd) const {
  auto held = [](KeyCode k) { return Input::GetKey(k) ? 1.f : 0.f; };
  auto pad = [](GamepadButton b) { return Input::GetGamepadButton(b) ? 1.f : 0.f; };
  float right = std::fmax(held(KeyCode::RightArrow), pad(GamepadButton::DPadRight));
  float left = std::fmax(held(KeyCode::LeftArrow), pad(GamepadButton::DPadLeft));
  float up = std::fmax(held(KeyCode::UpArrow), pad(GamepadButton::DPadUp));
  float down = std::fmax(held(KeyCode::DownArrow), pad(GamepadButton::DPadDown));
  if (wasd) {
    right = std::fmax(right, held(KeyCode::D));
    left = std::fmax(left, held(KeyCode::A));
    up = std::fmax(up, held(KeyCode::W));
    down = std::fmax(down, held(KeyCode::S));
  }
  Vector2 target{right - left, up - down};
  // A diagonal pushes as far as a straight key, not 1.41 times as far.
  const float length = target.magnitude();
  return length > 1.f ? target / length : target;
}

void DesktopControls::Steer(Joystick* stick, float dt) {
  const Vector2 target = stick ? KeyTarget(stick == CarControls()) : Vector2::zero();
  if (target == Vector2::zero()) {
    keyPush_ = Vector2::zero();
  } else {
    // Towards the keys' direction at a stick's pace; letting go is instant (below: the thumb lifts).
    const Vector2 step = target - keyPush_;
    const float most = dt / kRampSeconds, length = step.magnitude();
    keyPush_ = length <= most ? target : keyPush_ + step * (most / length);
  }
  push_ = target != Vector2::zero() ? keyPush_ : stick ? PadStick({Input::GetGamepadAxis(GamepadAxis::LeftX),
                                                                    Input::GetGamepadAxis(GamepadAxis::LeftY)})
                                                       : Vector2::zero();
  if (push_ == Vector2::zero() || !stick || !stick->background) return stick_.Lift();
  if (!stick_.down) {
    // The thumb goes down where the stick rests (the floating base jumps under it), unless something
    // covers the stick: then it waits, as a thumb would.
    const Rect rest = stick->background->ScreenRect();
    stickCentre_ = Centre(rest);
    stickRadius_ = rest.width * 0.5f;
    if (!AutopilotReaches(RectOf(stick), stickCentre_)) return;
    stick_.Press(stickCentre_);
    // A turbo button held from before let go with the stick's last release; the thumb on it presses
    // again, once the stick has been taken.
    turbo_.Lift();
  }
  stick_.MoveTo(stickCentre_ + push_ * stickRadius_);
}

void DesktopControls::StartTap(Tap tap) {
  RectTransform* target = nullptr;
  if (tap == Tap::Skill1 || tap == Tap::Skill2) {
    const size_t index = tap == Tap::Skill1 ? 0 : 1;
    VehicleJoystick* controls = CarControls();
    if (controls && index < controls->skillButtons.size() && controls->skillButtons[index]) {
      JoystickSkillButton* skill = controls->skillButtons[index].get();
      target = skill->selfButton ? RectOf(skill->selfButton.get()) : RectOf(skill);
    }
  } else {
    // The open popup's close button, else the HUD's pause button. Nothing to open outside a level.
    for (SettingsPopup* popup : FindObjectsOfType<SettingsPopup>())
      if (!popup->closing())
        if (Button* close = ButtonCalling(popup->gameObject(), "hideClass")) target = RectOf(close);
    if (!target && Lazy::gameHud)
      if (Button* pause = ButtonCalling(Lazy::gameHud->gameObject(), "OnSettingsClick")) target = RectOf(pause);
  }
  // A control that is hidden or covered takes no key, as it takes no touch.
  if (!AutopilotPressable(target)) return;
  if (tap == Tap::Menu) {
    // Both thumbs leave the controls to reach the pause button, and stay off until what it opens is
    // up (the press, the click and the frame the popup appears in).
    stick_.Lift();
    turbo_.Lift();
    fire_.Lift();
    thumbsAway_ = 3;
  }
  tap_.Press(Centre(target->ScreenRect()));
  tapDown_ = true;
}

void DesktopControls::OnBeforeUpdate() {
  // The frame's presses, read while they are this frame's: a key pressed and let go between two frames
  // (a quick tap) is never seen held at the end of the frame.
  if (Input::GetKeyDown(KeyCode::Alpha1) || Input::GetGamepadButtonDown(GamepadButton::X)) pressed_ |= kSkill1;
  if (Input::GetKeyDown(KeyCode::Alpha2) || Input::GetGamepadButtonDown(GamepadButton::Y)) pressed_ |= kSkill2;
  if (Input::GetKeyDown(KeyCode::Escape) || Input::GetGamepadButtonDown(GamepadButton::Start)) pressed_ |= kMenu;
  if (Input::GetKeyDown(KeyCode::Space) || Input::GetGamepadButtonDown(GamepadButton::A)) pressed_ |= kFire;
  if (Input::GetKeyDown(KeyCode::LeftShift) || Input::GetKeyDown(KeyCode::RightShift) ||
      Input::GetGamepadButtonDown(GamepadButton::B))
    pressed_ |= kTurbo;
}

void DesktopControls::OnEndOfFrame() {
  const float dt = Time::unscaledDeltaTime();
  VehicleJoystick* controls = CarControls();
  Joystick* stick = controls ? controls : WalkStick();

  // A tap is a press for one frame; the button clicks when the finger lifts.
  bool lifted = false;
  if (tapDown_) {
    tap_.Lift();
    tapDown_ = false;
    lifted = true;
  }
  const unsigned pressed = pressed_;
  pressed_ = 0;
  if (pending_ == Tap::None)
    pending_ = pressed & kMenu ? Tap::Menu : pressed & kSkill1 ? Tap::Skill1 : pressed & kSkill2 ? Tap::Skill2 : Tap::None;
  // The same finger cannot lift and touch again within one frame.
  if (pending_ != Tap::None && !lifted) {
    StartTap(pending_);
    pending_ = Tap::None;
  }
  if (thumbsAway_ > 0) {
    --thumbsAway_;
    return;
  }
  const bool stickWasDown = stick_.down;
  Steer(stick, dt);
  const bool stickTaken = stick_.down && !stickWasDown;
  if (!controls) {
    turbo_.Lift();
    fire_.Lift();
    return;
  }
  // Held, or pressed this frame at least (a tap shorter than a frame still presses the button once).
  const bool turbo = (pressed & kTurbo) || Shift() || Input::GetGamepadButton(GamepadButton::B) ||
                     Input::GetGamepadAxis(GamepadAxis::LeftTrigger) > kTriggerHeld;
  const bool fire = (pressed & kFire) || Input::GetKey(KeyCode::Space) || Input::GetGamepadButton(GamepadButton::A) ||
                    Input::GetGamepadAxis(GamepadAxis::RightTrigger) > kTriggerHeld;
  auto* turboButton = controls->turboProgress ? RectOf(controls->turboProgress->transform().parent()) : nullptr;
  auto* fireButton = controls->fireProgress ? RectOf(controls->fireProgress->transform().parent()) : nullptr;
  // The turbo thumb lifted as the stick was taken (see Steer); it presses again next frame.
  if (!stickTaken) Hold(turbo_, turboButton, turbo);
  Hold(fire_, fireButton, fire);
}

void DesktopControls::OnSceneLoaded() {
  LiftAll();
  pending_ = Tap::None;
  pressed_ = 0;
  thumbsAway_ = 0;
}

DesktopControls* InstallDesktopControls(World& world) {
  // Late in the frame, as the autopilot: the fingers are planned from the frame as it ended.
  return world.AddSystem(std::make_unique<DesktopControls>(), 10001);
}

}  // namespace ih
