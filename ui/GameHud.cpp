/*
 * Drives the level's overlay: the hit flash, the single end-of-level result and the way back to
 * the menu. Start picks up the vignette that later calls colour; LiveVignette hands it out only
 * while the profile it came from still exists, so without a volume the colour effects are skipped
 * and the rest still runs. The flash and the end tint share vignetteTween, and each kills the
 * running tween before starting its own. GameOver records the result before it saves progress,
 * reports the event and reveals the panel.
 */
#include "ui/GameHud.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/PostProcess.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/CurrentGame.h"
#include "game/GameManager.h"
#include "game/GameSounds.h"
#include "game/Lazy.h"
#include "services/OrvoCore.h"
#include "ui/SettingsPopup.h"

namespace ih {

IH_COMPONENT(GameHud, Behaviour) {
  t.Field("postProcessVolume", &GameHud::postProcessVolume);
  t.Field("waveProgressImage", &GameHud::waveProgressImage);
  t.Field("playerHealthImage", &GameHud::playerHealthImage);
  t.Field("waveTitle", &GameHud::waveTitle);
  t.Field("gameOverObject", &GameHud::gameOverObject);
  t.Method("OnSettingsClick", &GameHud::OnSettingsClick);
  t.Method("OnBackToMenuClick", &GameHud::OnBackToMenuClick);
}

namespace {

Tween VignetteTo(GameHud* hud, Vignette* v, Color to, float seconds) {
  // The HUD is the target: the tween dies with it, and with it the pointer into the volume's profile.
  return Tweens::To(
      hud, [v] { return v->color; }, [v](Color c) { v->color = c; }, to, seconds);
}

Image* PanelBlocker(GameObject* panel) { return panel ? panel->GetComponent<Image>() : nullptr; }

}  // namespace

void GameHud::Awake() { Lazy::gameHud = this; }

void GameHud::Start() {
  // A HUD template cannot name the scene's volume; the game manager's is the same one.
  if (!postProcessVolume && Lazy::gameManager) postProcessVolume = Lazy::gameManager->PostProcessVolume;
  // The profile is kept beside the raw vignette pointer because LiveVignette tests the profile to
  // decide whether that pointer may still be used.
  if (postProcessVolume && postProcessVolume->profile) {
    vignetteProfile_ = postProcessVolume->profile;
    vignette = vignetteProfile_->TryGetSettings<Vignette>();
  }
  // The inactive panel must never swallow touches meant for the level.
  if (Image* blocker = PanelBlocker(gameOverObject)) blocker->raycastTarget = false;
}

Vignette* GameHud::LiveVignette() const { return vignetteProfile_ ? vignette : nullptr; }

void GameHud::VignetteColor(Color _color, float _duration) {
  (void)_duration;
  Vignette* v = LiveVignette();
  if (!v) return;
  vignetteTween.Kill(false);
  // Both legs of the flash are stored in vignetteTween, so a later flash or the end tint can kill
  // whichever is running. A full flash lasts 0.1 + 0.3 = 0.4 s.
  vignetteTween = VignetteTo(this, v, _color, kFlashInSeconds).OnComplete([this, v] {
    vignetteTween = VignetteTo(this, v, Color{0.f, 0.f, 0.f, 1.f}, kFlashOutSeconds);
  });
}

void GameHud::GameOver(bool _forWin) {
  int level = CurrentGame::selectedLevel();
  if (hasResult_) {
    Log::Info(Str("level ", level + 1, ": already ", won_ ? "won" : "lost", ", the later ",
                  _forWin ? "win" : "loss", " is ignored"));
    return;
  }
  hasResult_ = true;
  won_ = _forWin;
  // Levels count from 0, and the maximum keeps a replay from taking progress back: winning level 2
  // with 2 unlocked stores 3, while winning level 0 with 3 unlocked leaves 3.
  if (_forWin) CurrentGame::set_unlockedLevel(std::max(CurrentGame::unlockedLevel(), level + 1));
  Log::Info(Str("level ", level + 1, _forWin ? ": won" : ": lost"));
  GameSounds::PlayResult(_forWin);

  if (OrvoCore::Instance()) {
    if (IAnalyticsManager* analytics = OrvoCore::AnalyticsManager())
      analytics->LogEvent(OrvoAnalyticsEvent{Str(_forWin ? "Level_Success_" : "Level_Failed_", level + 1)});
  }

  if (gameOverObject) {
    GameObject* panel = gameOverObject.get();
    panel->SetActive(true);
    Transform& root = panel->transform();
    auto reveal = [](Transform* child, float delay) {
      child->set_localScale(Vector3::zero());
      return Tweens::Scale(child, Vector3::one(), kResultScaleSeconds)
          .SetDelay(delay)
          .SetEase(Ease::OutBack)
          .OnStart([child] { child->gameObject().SetActive(true); });
    };
    if (root.childCount() > 0) {
      // Touches are blocked only once the frame with its button has grown to full size, 4 + 0.3 =
      // 4.3 s after the result. The image is held as a Ref and tested again because it may be gone
      // by then.
      Ref<Image> blocker = PanelBlocker(panel);
      reveal(root.GetChild(0), kResultFrameDelay).OnComplete([blocker] {
        if (blocker) blocker->raycastTarget = true;
      });
    }
    int content = _forWin ? 1 : 2;
    if (root.childCount() > content) reveal(root.GetChild(content), kResultContentDelay);
  }

  // Unlike the flash, this tint has no second leg, so the vignette stays cyan after a win or red
  // after a loss.
  if (Vignette* v = LiveVignette()) {
    vignetteTween.Kill(false);
    vignetteTween = VignetteTo(this, v, _forWin ? Color{0.f, 1.f, 1.f, 1.f} : Color{1.f, 0.f, 0.f, 1.f}, kEndTintSeconds);
  }
}

void GameHud::OnSettingsClick() { SettingsPopup::show(); }

void GameHud::OnBackToMenuClick() {
  Time::set_timeScale(1.f);
  SceneManager::LoadScene("MainMenu");
}

}  // namespace ih
