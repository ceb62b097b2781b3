#pragma once
// Keyboard and game controller on a desktop. They never call into the game: like the autopilot's hands,
// they put fingers of their own on the on-screen controls (the stick, the turbo, fire and skill buttons,
// the pause button and the settings popup's close button) through Input's injection and the event
// system. So a key does exactly what a touch on that control would do, and nothing a touch could not: a
// covered control (a popup over it) takes no key, a skill on cooldown ignores its key as it ignores a
// tap, and the first push after a pause resumes the game as the first touch of the stick does.
//
//   keyboard              controller              does
//   W A S D / arrows      left stick, d-pad       the stick (arrows only in the town: D is a developer key there)
//   Space                 right trigger, A        fire (held)
//   Shift                 left trigger, B         turbo (held)
//   1, 2                  X, Y                    the first and second skill
//   Escape                Start                   opens the settings popup in a level, closes it
//
// The fingers move one frame after the keys (they are planned at the end of a frame for the next, as the
// autopilot's are). A warm frame allocates nothing.
#include "app/TouchFinger.h"
#include "engine/core/World.h"
#include "engine/math/Vector.h"
#include "engine/ui/KeyCode.h"

namespace ih {

class Joystick;
class RectTransform;

class DesktopControls : public WorldSystem {
 public:
  // Pointer ids of the fingers: clear of the mouse (0), real touches (1..16) and the autopilot's.
  static constexpr int kStickFinger = 64, kTurboFinger = 65, kFireFinger = 66, kTapFinger = 67;
  // A key pushes the stick from rest to fully over in this long (real time), so a tap steers gently.
  static constexpr float kRampSeconds = 0.12f;
  // A controller's stick closer to its centre than this reads as resting; beyond, it spans 0..1 again.
  static constexpr float kPadDeadZone = 0.2f;
  // A trigger pulled further than this is a held button.
  static constexpr float kTriggerHeld = 0.5f;

  void OnBeforeUpdate() override;
  void OnEndOfFrame() override;
  void OnSceneLoaded() override;

  // Where the keys and the controller push the stick now: length at most 1, y up (away from the camera).
  Vector2 push() const { return push_; }

  // The controller's stick with its dead zone taken out: zero inside, rescaled to reach 1 at the rim.
  static Vector2 PadStick(Vector2 raw);

 private:
  using Finger = TouchFinger;
  enum class Tap { None, Skill1, Skill2, Menu };
  void LiftAll();
  // Holds `f` on `button` while `wanted`, pressing only when a thumb could reach the button.
  static void Hold(Finger& f, RectTransform* button, bool wanted);
  Vector2 KeyTarget(bool wasd) const;
  void Steer(Joystick* stick, float dt);
  void StartTap(Tap tap);

  Finger stick_{kStickFinger, false, {}}, turbo_{kTurboFinger, false, {}}, fire_{kFireFinger, false, {}},
      tap_{kTapFinger, false, {}};
  Vector2 push_, keyPush_;
  Vector2 stickCentre_;
  float stickRadius_ = 0.f;
  bool tapDown_ = false;
  Tap pending_ = Tap::None;
  int thumbsAway_ = 0;  // frames the driving fingers stay off the controls after a pause tap
  // What was pressed during the frame, gathered before Update for the end of the frame.
  enum : unsigned { kSkill1 = 1, kSkill2 = 2, kMenu = 4, kFire = 8, kTurbo = 16 };
  unsigned pressed_ = 0;
};

// Adds the desktop controls to the world (the window does it; headless runs have no keyboard).
DesktopControls* InstallDesktopControls(World& world);

}  // namespace ih
