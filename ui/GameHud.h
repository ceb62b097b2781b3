#pragma once
// The level scene's overlay: wave banner and progress (written by the level), the player's health bar
// (written by the vehicle's Health), the vignette flash on hits, and the end-of-level sequence with its
// result panel.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Color.h"
#include "engine/tween/Tween.h"

namespace ih {

class Image;
class PostProcessProfile;
class PostProcessVolume;
class Text;
class Vignette;

class GameHud : public Behaviour {
 public:
  static constexpr float kFlashInSeconds = 0.1f;
  static constexpr float kFlashOutSeconds = 0.3f;
  static constexpr float kResultContentDelay = 3.f;
  static constexpr float kResultFrameDelay = 4.f;
  static constexpr float kResultScaleSeconds = 0.3f;
  static constexpr float kEndTintSeconds = 1.f;

  Ref<PostProcessVolume> postProcessVolume;  // unset: the game manager's
  Ref<Image> waveProgressImage;  // share of the current wave's enemies already dead
  Ref<Image> playerHealthImage;
  Ref<Text> waveTitle;
  // The result panel: a full-screen image that blocks touches once shown, and three children, all
  // starting inactive at scale 0: 0 the frame with the back-to-menu button, 1 the win, 2 the loss.
  Ref<GameObject> gameOverObject;
  Vignette* vignette = nullptr;  // the volume profile's first vignette, found at first frame
  Tween vignetteTween;

  void Awake() override;
  void Start() override;

  // Flash: to `_color` in 0.1 s, then to opaque black in 0.3 s. The fade-in length is fixed;
  // `_duration` does not change it.
  void VignetteColor(Color _color, float _duration = 0.f);
  // The end of the level: unlock on a win, the result event, the panel, the end tint. A level has one
  // result, the first: whatever comes after it (the car dying after the last wave was won, the
  // headquarters after the car) is logged and changes nothing.
  void GameOver(bool _forWin);
  bool hasResult() const { return hasResult_; }
  void OnSettingsClick();
  // Also reached from the settings popup, which may have paused time.
  void OnBackToMenuClick();

 private:
  Vignette* LiveVignette() const;
  Ref<PostProcessProfile> vignetteProfile_;  // owns `vignette`
  bool hasResult_ = false;
  bool won_ = false;
};

}  // namespace ih
