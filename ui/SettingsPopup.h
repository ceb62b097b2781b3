#pragma once
// The in-level settings: music, sound, vibration, battery saving and graphics detail, the app's version
// and the way back to the main menu. Made from its template when the HUD's pause button is pressed and destroyed
// when closed. It pauses the game, so its own animations run on unscaled time; closing leaves the game
// paused until the driving stick is touched again, as after the level-up offer.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Sprite.h"

namespace ih {

class Image;
class Text;

class SettingsPopup : public Behaviour {
 public:
  static constexpr const char* kResourcePath = "SettingsPopup";
  static constexpr const char* kInstanceName = "SettingsPopup";
  static constexpr float kAnimSeconds = 0.3f;
  static constexpr float kOpenFromScale = 0.9f;

  Ref<Transform> insideBgr;             // the inner panel, the part that scales in and out
  std::vector<Ref<Sprite>> checkSprites;  // [0] off, [1] on
  // The sound switch's icon, [0] off and [1] on; the music icon is dimmed when off.
  std::vector<Ref<Sprite>> sounFxSprites;
  Ref<Image> musicImage;
  Ref<Image> soundImage;
  Ref<Image> vibrateImage;      // check marks of the two switches
  Ref<Image> batterySaveImage;
  Ref<Text> versionText;
  Ref<Text> graphicsDetailText;  // "High", "Medium" or "Low"

  // Opens the popup from its template; the one already open when there is one. Null, with the
  // loader's error logged, when the template is missing or broken.
  static SettingsPopup* show();

  void showClass();
  void hideClass();
  bool closing() const { return closing_; }

  void onVibrateClick();
  void OnBatterySaveClick();
  void OnGraphicDetailsClick();
  void OnMainMenuClick();
  void onMusicClick();
  void onSoundClick();

  // 2 "High", 1 "Medium", anything else "Low".
  static const char* GraphicsText(int level);
  // The level after `level` in the cycle high → low → medium → high.
  static int NextGraphicsLevel(int level);

 private:
  void SetCheck(Image* image, bool on) const;
  void RefreshAudioIcons();
  void RefreshGraphicsText();
  void ReapplyGraphics();
  bool closing_ = false;
};

}  // namespace ih
