#pragma once
// Starts and ends the scene: in a level scene it makes the selected level and the player's vehicle,
// points the camera at the vehicle and keeps the camera distance in step with its speed; when the
// level is lost it freezes the scene and hands over to the HUD. In the main menu (no driving controls)
// it only applies the settings.
#include "engine/core/Component.h"

namespace ih {

class FramingBody;
class JoystickBase;
class PostProcessVolume;
class Tutorial;
class VehicleArrow;
class VirtualCamera;

class GameManager : public Behaviour {
 public:
  static constexpr float kCameraDistance = 20.f;
  static constexpr float kCameraDistancePerSpeed = 0.5f;
  static constexpr float kCameraDistanceMaxExtra = 5.f;
  static constexpr float kEndLevelCameraDistance = 15.f;
  // Share of effect particles drawn at graphics detail low, medium and high.
  static constexpr float kParticleDetail[3] = {0.3f, 0.6f, 1.f};

  Ref<ih::PostProcessVolume> PostProcessVolume;  // its bloom follows the graphics level
  Ref<Tutorial> tutorial;                        // set only in the tutorial scene
  Ref<VehicleArrow> vehicleArrowTemplate;
  Ref<JoystickBase> gameJoystick;  // absent in the main menu: no level, no player vehicle
  Ref<VirtualCamera> vCam;
  int targetFrameRate = 60;
  float physxGravityY = -9.81f;
  Ref<FramingBody> vCamTransposer;  // found at start

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;

  // Loss: by the player's vehicle or the headquarters dying. The level's own win path does not come
  // here; it opens the HUD's end panel directly. Once the level has a result (ended here before, or
  // the HUD shows a win) a later call changes nothing: freezing again would kill the panel's tweens.
  void PrepareEndLevel(bool _forWin);
  // Quality level, shadows, bloom and frame rate from the saved settings.
  void SetGraphicsLevel();

 private:
  bool levelEnded_ = false;
};

}  // namespace ih
