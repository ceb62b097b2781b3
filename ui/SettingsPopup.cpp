#include "ui/SettingsPopup.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/device/Device.h"
#include "engine/reflect/Instantiate.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/CurrentGame.h"
#include "game/GameManager.h"
#include "game/Lazy.h"
#include "ui/GameHud.h"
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
  GameManager* manager = Lazy::gameManager.get();
  JoystickBase* stick = manager ? manager->gameJoystick.get() : nullptr;
  return stick && stick->isActiveAndEnabled();
}

}  // namespace

SettingsPopup* SettingsPopup::show() {
  // A second press while it is up would stack a second popup over the first.
  for (SettingsPopup* open : FindObjectsOfType<SettingsPopup>())
    if (!open->closing()) return open;
  auto* popupTemplate = Resources::Load<GameObject>(kResourcePath);
  if (!popupTemplate) return nullptr;
  SettingsPopup* popup = nullptr;
  if (GameObject* made = Instantiate(*popupTemplate)) {
    made->set_name(kInstanceName);
    popup = made->GetComponent<SettingsPopup>();
    if (!popup) {
      Log::Error(Str(kResourcePath, ": the template has no SettingsPopup"));
      Destroy(made);
      return nullptr;
    }
  }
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

int SettingsPopup::NextGraphicsLevel(int level) { return level + 1 > 2 ? 0 : level + 1; }

void SettingsPopup::SetCheck(Image* image, bool on) const {
  if (!image) return;
  size_t index = on ? 1 : 0;
  if (index < checkSprites.size()) image->sprite = checkSprites[index];
}

void SettingsPopup::RefreshGraphicsText() {
  if (graphicsDetailText) graphicsDetailText->set_text(GraphicsText(CurrentGame::GraphicsDetailLevel()));
}

void SettingsPopup::ReapplyGraphics() {
  if (Lazy::gameManager) Lazy::gameManager->SetGraphicsLevel();
}

void SettingsPopup::showClass() {
  closing_ = false;
  RefreshGraphicsText();
  Time::set_timeScale(0.f);
  SetCheck(vibrateImage.get(), CurrentGame::vibrate());
  SetCheck(batterySaveImage.get(), CurrentGame::BatterySave());
  if (insideBgr) {
    Tweens::Kill(insideBgr.get());
    insideBgr->set_localScale(Vector3::one() * kOpenFromScale);
    Tweens::Scale(insideBgr, Vector3::one(), kAnimSeconds).SetEase(Ease::OutBack).SetUpdate(true);
  }
  if (versionText) versionText->set_text(Device::appVersion());
}

void SettingsPopup::hideClass() {
  if (closing_) return;
  closing_ = true;
  // The stick's touch is what resumes the game; with no stick up (a lost level's hidden controls)
  // nothing ever would, and the level would stay frozen under its result panel.
  if (!StickCanResume()) Time::set_timeScale(1.f);
  GameObject* self = &gameObject();
  if (!insideBgr) {
    Destroy(self);
    return;
  }
  Tweens::Kill(insideBgr.get());
  Tweens::Scale(insideBgr, Vector3::zero(), kAnimSeconds)
      .SetEase(Ease::InBack)
      .SetUpdate(true)
      .OnComplete([self] { Destroy(self); });
}

void SettingsPopup::onVibrateClick() {
  CurrentGame::set_vibrate(!CurrentGame::vibrate());
  SetCheck(vibrateImage.get(), CurrentGame::vibrate());
}

void SettingsPopup::OnBatterySaveClick() {
  CurrentGame::set_BatterySave(!CurrentGame::BatterySave());
  SetCheck(batterySaveImage.get(), CurrentGame::BatterySave());
  ReapplyGraphics();
}

void SettingsPopup::OnGraphicDetailsClick() {
  CurrentGame::set_GraphicsDetailLevel(NextGraphicsLevel(CurrentGame::GraphicsDetailLevel()));
  ReapplyGraphics();
  RefreshGraphicsText();
}

void SettingsPopup::OnMainMenuClick() {
  Time::set_timeScale(1.f);
  if (Lazy::gameHud)
    Lazy::gameHud->OnBackToMenuClick();
  else
    SceneManager::LoadScene("MainMenu");
}

}  // namespace ih
