/*
 * Runs the settings popup from opening to destruction. show() returns the open popup or makes one
 * and calls showClass, which pauses the game and fills every row from CurrentGame. Each click
 * handler writes the new setting to CurrentGame, then redraws its row from what is stored there;
 * the battery and graphics handlers also have the game manager reapply its graphics level.
 * hideClass shrinks the panel and destroys the object, and decides whether time restarts at once
 * or waits for the driving stick.
 */
#include "ui/SettingsPopup.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/CurrentGame.h"
#include "game/GameManager.h"
#include "game/Lazy.h"
#include "ui/GameHud.h"
#include "ui/Popup.h"
#include "vehicle/JoystickBase.h"

namespace ih {

IH_COMPONENT(SettingsPopup, Behaviour) {
  t.Field("insideBgr", &SettingsPopup::insideBgr);
  t.Field("checkSprites", &SettingsPopup::checkSprites);
  t.Field("sounFxSprites", &SettingsPopup::sounFxSprites);
  t.Field("musicImage", &SettingsPopup::musicImage);
  t.Field("soundImage", &SettingsPopup::soundImage);
  t.Field("vibrateImage", &SettingsPopup::vibrateImage);
  t.Field("batterySaveImage", &SettingsPopup::batterySaveImage);
  t.Field("versionText", &SettingsPopup::versionText);
  t.Field("graphicsDetailText", &SettingsPopup::graphicsDetailText);
  t.Method("showClass", &SettingsPopup::showClass);
  t.Method("hideClass", &SettingsPopup::hideClass);
  t.Method("onVibrateClick", &SettingsPopup::onVibrateClick);
  t.Method("OnBatterySaveClick", &SettingsPopup::OnBatterySaveClick);
  t.Method("OnGraphicDetailsClick", &SettingsPopup::OnGraphicDetailsClick);
  t.Method("OnMainMenuClick", &SettingsPopup::OnMainMenuClick);
  t.Method("onMusicClick", &SettingsPopup::onMusicClick);
  t.Method("onSoundClick", &SettingsPopup::onSoundClick);
}

namespace {

// The driving stick that a touch would resume the game from, if the scene has one showing.
bool StickCanResume() {
  // The manager or its stick may be absent; either case counts as no stick, so hideClass restarts
  // time itself.
  GameManager* manager = Lazy::gameManager.get();
  JoystickBase* stick = manager ? manager->gameJoystick.get() : nullptr;
  return stick && stick->isActiveAndEnabled();
}

}  // namespace

SettingsPopup* SettingsPopup::show() {
  // A second press while it is up would stack a second popup over the first.
  if (SettingsPopup* open = Popup::FindOpen<SettingsPopup>()) return open;
  SettingsPopup* popup = Popup::Make<SettingsPopup>(kResourcePath, kInstanceName);
  if (popup) popup->showClass();
  return popup;
}

const char* SettingsPopup::GraphicsText(int level) {
  switch (level) {
    case 2:
      return "High";
    case 1:
      return "Medium";
    default:
      return "Low";
  }
}

// Wraps after the top level: 0 gives 1, 1 gives 2, and 2 gives 0 because 2 + 1 exceeds 2.
int SettingsPopup::NextGraphicsLevel(int level) { return level + 1 > 2 ? 0 : level + 1; }

void SettingsPopup::SetCheck(Image* image, bool on) const {
  if (!image) return;
  size_t index = on ? 1 : 0;
  // With too few sprites in the data the image keeps the one it has.
  if (index < checkSprites.size()) image->sprite = checkSprites[index];
}

void SettingsPopup::RefreshAudioIcons() {
  // Off reads as the greyed-out look the row had before it did anything.
  const Color on{1.f, 1.f, 1.f, 1.f}, off{0.55f, 0.58f, 0.64f, 1.f};
  const bool music = CurrentGame::MusicOn(), sound = CurrentGame::SoundOn();
  if (musicImage) musicImage->color = music ? on : off;
  if (soundImage) {
    soundImage->color = sound ? on : off;
    const size_t index = sound ? 1 : 0;
    if (index < sounFxSprites.size()) soundImage->sprite = sounFxSprites[index];
  }
}

void SettingsPopup::RefreshGraphicsText() {
  if (graphicsDetailText) graphicsDetailText->set_text(GraphicsText(CurrentGame::GraphicsDetailLevel()));
}

void SettingsPopup::ReapplyGraphics() {
  // Without a manager the setting is still stored by the caller; there is just nothing to apply it
  // to.
  if (Lazy::gameManager) Lazy::gameManager->SetGraphicsLevel();
}

void SettingsPopup::showClass() {
  closing_ = false;
  RefreshGraphicsText();
  // Time stops here, yet the panel still scales in because Popup's tweens run on unscaled time.
  Time::set_timeScale(0.f);
  SetCheck(vibrateImage.get(), CurrentGame::vibrate());
  SetCheck(batterySaveImage.get(), CurrentGame::BatterySave());
  RefreshAudioIcons();
  if (insideBgr) Popup::ScaleIn(*insideBgr, kOpenFromScale, kAnimSeconds);
  if (versionText) versionText->set_text(Device::appVersion());
}

void SettingsPopup::hideClass() {
  // A second press during the closing animation must not restart it or touch the time scale again.
  if (closing_) return;
  // Set before the animation starts, so FindOpen passes over this popup and a new press of the
  // pause button gets a fresh one.
  closing_ = true;
  // The stick's touch is what resumes the game; with no stick up (a lost level's hidden controls)
  // nothing ever would, and the level would stay frozen under its result panel.
  if (!StickCanResume()) Time::set_timeScale(1.f);
  GameObject* self = &gameObject();
  // With no inner panel there is no animation whose end could destroy the popup, so it goes at
  // once.
  if (!insideBgr) {
    Destroy(self);
    return;
  }
  Popup::ScaleOut(*insideBgr, kAnimSeconds, [self] { Destroy(self); });
}

void SettingsPopup::onVibrateClick() {
  CurrentGame::set_vibrate(!CurrentGame::vibrate());
  SetCheck(vibrateImage.get(), CurrentGame::vibrate());
}

void SettingsPopup::onMusicClick() {
  CurrentGame::set_MusicOn(!CurrentGame::MusicOn());
  RefreshAudioIcons();
}

void SettingsPopup::onSoundClick() {
  CurrentGame::set_SoundOn(!CurrentGame::SoundOn());
  RefreshAudioIcons();
}

void SettingsPopup::OnBatterySaveClick() {
  CurrentGame::set_BatterySave(!CurrentGame::BatterySave());
  SetCheck(batterySaveImage.get(), CurrentGame::BatterySave());
  ReapplyGraphics();
}

void SettingsPopup::OnGraphicDetailsClick() {
  CurrentGame::set_GraphicsDetailLevel(NextGraphicsLevel(CurrentGame::GraphicsDetailLevel()));
  // SetGraphicsLevel is given no level, so the new one has to be stored before this call.
  ReapplyGraphics();
  RefreshGraphicsText();
}

void SettingsPopup::OnMainMenuClick() {
  // The popup set the time scale to 0; it is restored before leaving, whichever of the two ways
  // out is taken.
  Time::set_timeScale(1.f);
  if (Lazy::gameHud)
    Lazy::gameHud->OnBackToMenuClick();
  else
    SceneManager::LoadScene("MainMenu");
}

}  // namespace ih
