/*
 * Sets a scene up, puts the player's car into it and closes the level when it is won or lost.
 * Awake publishes the shared pointers in Lazy, applies saved settings and makes the selected
 * level; Start then builds the car and hands it to the camera, which FixedUpdate moves back as the
 * car speeds up. PrepareEndLevel freezes play and passes the result to the HUD. A scene without
 * gameJoystick counts as a menu and gets only the settings and music.
 */
#include "game/GameManager.h"

#include <algorithm>

#include "enemies/EnemyBase.h"
#include "engine/camerarig/FramingBody.h"
#include "engine/camerarig/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Instantiate.h"
#include "engine/render/PostProcess.h"
#include "engine/render/QualitySettings.h"
#include "engine/tween/Tween.h"
#include "game/CurrentGame.h"
#include "game/GameLibrary.h"
#include "game/GameSounds.h"
#include "game/Lazy.h"
#include "game/Level.h"
#include "game/Tutorial.h"
#include "game/VehicleItemDefinition.h"
#include "services/OrvoCore.h"
#include "ui/GameHud.h"
#include "vehicle/JoystickBase.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleArrow.h"

namespace ih {

IH_COMPONENT(GameManager, Behaviour) {
  t.Field("PostProcessVolume", &GameManager::PostProcessVolume);
  t.Field("tutorial", &GameManager::tutorial);
  t.Field("vehicleArrowTemplate", &GameManager::vehicleArrowTemplate);
  t.Field("gameJoystick", &GameManager::gameJoystick);
  t.Field("vCam", &GameManager::vCam);
  t.Field("targetFrameRate", &GameManager::targetFrameRate);
  t.Field("physxGravityY", &GameManager::physxGravityY);
  t.Method("SetGraphicsLevel", &GameManager::SetGraphicsLevel);
}

void GameManager::Awake() {
  // The flag is static, so each scene's manager must set it anew, before the checks on it here and
  // in Start.
  Tutorial::IsActive = static_cast<bool>(tutorial);
  Lazy::gameManager = this;
  Lazy::mainVcam = vCam;
  Lazy::mainCameraTransform = vCam ? &vCam->transform() : nullptr;
  Application::set_targetFrameRate(targetFrameRate);
  Physics::set_gravity({0.f, physxGravityY, 0.f});
  // The haptics module starts switched on; this brings it in line with the saved switch.
  CurrentGame::set_vibrate(CurrentGame::vibrate());
  GameSounds::ApplySettings();
  GameSounds::PlayMusic(gameJoystick ? GameSound::LevelMusic : GameSound::MenuMusic);

  // In a tutorial no level is made from the catalogue and the saved selection is not read.
  if (Tutorial::IsActive || !gameJoystick) return;
  GameLibrary* library = GameLibrary::Instance();
  if (!library) return;
  int index = CurrentGame::selectedLevel();
  Level* level = library->LevelAt(index);
  if (!level) return;
  Lazy::level = Instantiate(*level);
  if (OrvoCore::Instance()) {
    // The event counts from 1: saved index 0 is logged as Level_Started_1.
    if (IAnalyticsManager* analytics = OrvoCore::AnalyticsManager())
      analytics->LogEvent(OrvoAnalyticsEvent{Str("Level_Started_", index + 1)});
  }
}

namespace {

// The shop stores whatever body the player looks at, bought or not. A level drives only an owned one:
// the selection falls back to the nearest owned body, and is stored, so that the per-item keys (skill
// units spent in the level) follow the body actually driven.
int OwnedSelectedBody(const GameLibrary& library) {
  // Inside the catalogue: the saved index is range-checked where it is read.
  int selected = CurrentGame::selectedVehicleIndex();
  int owned = library.OwnedBodyIndex(selected);
  // With no owned body at all the selection stands, so the level still gets a car and nothing is
  // stored. With 3 selected and only 0 and 1 owned, body 1 is driven and saved.
  if (owned < 0 || owned == selected) return selected;
  Log::Warning(Str("the selected vehicle body ", selected, " is not owned; driving body ", owned, " instead"));
  CurrentGame::set_selectedVehicleIndex(owned);
  return owned;
}

}  // namespace

void GameManager::Start() {
  SetGraphicsLevel();
  if (!gameJoystick) return;
  GameLibrary* library = GameLibrary::Instance();
  if (!library) return;
  // The tutorial takes the first body whatever is selected or owned, and leaves the saved
  // selection as it was.
  VehicleBodyDefinition* body = library->VehicleBodyAt(Tutorial::IsActive ? 0 : OwnedSelectedBody(*library));
  if (!body) return;
  // The name, definition and joystick are set below, straight after building, because the car
  // reads its saved loadout on its first frame and needs them by then.
  GameObject* made = body->Generate(nullptr);
  if (!made) return;
  Vehicle* vehicle = made->GetComponent<Vehicle>();
  if (!vehicle) {
    Log::Error(Str(body->assetPath(), ": the itemTemplate '", body->itemTemplate->name(), "' has no Vehicle"));
    return;
  }
  Lazy::playerVehicle = vehicle;
  // No clone suffix: the saved loadout key is made from this name.
  made->set_name(body->itemTemplate->name());
  Log::Info(Str("player vehicle: ", made->name()));
  vehicle->definition = body;
  vehicle->joystick = gameJoystick;
  if (vCam) {
    vCam->follow = &vehicle->transform();
    // Stays unset without a camera or a car, which makes FixedUpdate and the camera part of
    // PrepareEndLevel do nothing.
    vCamTransposer = vCam->body();
  }
}

void GameManager::FixedUpdate() {
  if (!Lazy::playerVehicle || !vCamTransposer) return;
  Rigidbody* body = Lazy::playerVehicle->rBody.get();
  // A car without a rigidbody counts as standing still. The extra distance grows in step with
  // speed until it reaches its cap.
  float speed = body ? body->velocity().magnitude() : 0.f;
  vCamTransposer->cameraDistance = kCameraDistance + std::min(kCameraDistancePerSpeed * speed, kCameraDistanceMaxExtra);
}

// Levels 1 and 2 share the same quality level and differ in shadows, particle detail and bloom. A
// scene without a bloom setting still gets all the rest.
void GameManager::SetGraphicsLevel() {
  Bloom* bloom = nullptr;
  if (PostProcessVolume && PostProcessVolume->profile) bloom = PostProcessVolume->profile->TryGetSettings<Bloom>();

  // Written back for every level, so that going down from 2 turns bloom off again.
  bool bloomActive = false;
  switch (CurrentGame::GraphicsDetailLevel()) {
    case 2:
      QualitySettings::SetQualityLevel(1, true);
      QualitySettings::shadows = ShadowQuality::All;
      QualitySettings::particleDetail = kParticleDetail[2];
      bloomActive = true;
      break;
    case 1:
      QualitySettings::SetQualityLevel(1, true);
      QualitySettings::shadows = ShadowQuality::HardOnly;
      QualitySettings::particleDetail = kParticleDetail[1];
      break;
    default:
      QualitySettings::SetQualityLevel(0, true);
      QualitySettings::shadows = ShadowQuality::Disable;
      QualitySettings::particleDetail = kParticleDetail[0];
      break;
  }
  if (bloom) bloom->active = bloomActive;
  // Start runs this after Awake, so this rate replaces the one taken from the targetFrameRate
  // field.
  Application::set_targetFrameRate(CurrentGame::BatterySave() ? 40 : 60);
}

// The first result wins: a car wrecked just after the win does not turn it into a loss. The HUD is
// asked too, since it may already hold a result.
void GameManager::PrepareEndLevel(bool _forWin) {
  if (levelEnded_ || (Lazy::gameHud && Lazy::gameHud->hasResult())) {
    Log::Info(Str("level result already decided, the later ", _forWin ? "win" : "loss", " is ignored"));
    return;
  }
  // Set before anything else happens, so a second call made from within the steps below returns at
  // once.
  levelEnded_ = true;
  if (Lazy::playerVehicle && vCamTransposer) {
    if (!_forWin && vCam) {
      // The wreck is about to go; the camera keeps looking at where it was.
      auto* target = new GameObject("GameOverCamTarget");
      // The position must be copied here, while playerVehicle is still set; a loss clears it
      // further down.
      target->transform().set_position(Lazy::playerVehicle->transform().position());
      vCam->follow = &target->transform();
    }
    vCamTransposer->cameraDistance = kEndLevelCameraDistance;
  }

  // Runs before the HUD is told, so tweens that the result screen starts are not killed with the
  // old ones.
  Tweens::KillAll(false);

  if (gameJoystick) {
    gameJoystick->set_enabled(false);
    gameJoystick->gameObject().SetActive(false);
    if (gameJoystick->buttons) gameJoystick->buttons->SetActive(false);
  }

  // EnemyState::Win means the enemies have won, so it is set on the player's loss.
  for (EnemyBase* enemy : FindObjectsOfType<EnemyBase>()) enemy->state = _forWin ? EnemyState::None : EnemyState::Win;
  // From here FixedUpdate returns early, so after a loss the end-of-level camera distance stays in
  // place.
  if (!_forWin) Lazy::playerVehicle = nullptr;

  // Whatever the level still had waiting in its coroutines must not go on behind the result.
  if (Lazy::level) Lazy::level->StopAllCoroutines();

  if (Lazy::gameHud) Lazy::gameHud->GameOver(_forWin);
}

}  // namespace ih
