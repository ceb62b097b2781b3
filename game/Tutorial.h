#pragma once
// The tutorial scene's teacher: drive through a row of waypoints, through them again in reverse gear,
// use the turbo, then a button leads on. Its presence in the scene's game manager switches tutorial mode
// on (no level; the first body with only its wheels and boost). Each step is announced on a banner that
// drops in, holds, and settles near the top until the next one pushes it off.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/routine/Routine.h"

namespace ih {

class JoystickBase;
class Text;
class TutorialWayPoint;

class Tutorial : public Behaviour {
 public:
  static constexpr const char* kMainMenuScene = "MainMenu";
  static constexpr const char* kMoveMessage = "Move your car to waypoints";
  static constexpr const char* kReverseMessage = "Good, now move your car to waypoints using reverse gear";
  static constexpr const char* kTurboMessage = "Nice, use turbo for sprint";
  static constexpr const char* kDoneMessage = "Excelent, you learn to use your car";
  // The turbo step ends once the reserve has been spent below this.
  static constexpr float kTurboSpentBelow = 10.f;
  // Banner: anchored heights off screen and at rest, and its timings.
  static constexpr float kBannerOffY = 2000.f;
  static constexpr float kBannerRestY = 250.f;
  static constexpr float kBannerMoveSeconds = 0.2f;
  static constexpr float kBannerScaleSeconds = 0.3f;
  static constexpr float kBannerBigScale = 1.5f;
  static constexpr float kBannerHoldSeconds = 2.f;
  static constexpr float kLetsPlaySeconds = 0.3f;

  // Tutorial mode; written by the game manager at every scene start.
  static inline bool IsActive = false;

  Ref<GameObject> letsPlayButton;  // shown at the end; its action is set in the scene
  Ref<Text> infoText;              // the banner
  std::vector<Ref<TutorialWayPoint>> movementWayPoints;  // in driving order

  void Start() override;
  // Bound to the skip button.
  void OnSkipTutorialClick();

 private:
  Routine TutorialCR();
  // Every waypoint in order, each active alone until the car has passed it.
  Routine DriveThroughWayPointsCR();
  // One message on the banner; ends when the banner has settled.
  Routine ShowInfoCR(std::string message);
  void PointArrowAt(Transform* target);

  Ref<JoystickBase> stick_;
  Ref<TutorialWayPoint> current_;  // the waypoint the car is sent through now
};

}  // namespace ih
