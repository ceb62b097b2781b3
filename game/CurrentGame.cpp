#include "game/CurrentGame.h"

#include "engine/core/Log.h"
#include "engine/device/Haptics.h"
#include "engine/prefs/Prefs.h"
#include "game/GameLibrary.h"
#include "game/VehicleItemDefinition.h"
#include "game/Lazy.h"
#include "ui/MainHud.h"
#include "ui/TopBarMenu.h"

namespace ih {

namespace {
// Stored as 1 and 0; anything but 1 reads false.
bool GetBool(const char* key, bool defaultValue) { return Prefs::GetInt(key, defaultValue ? 1 : 0) == 1; }
void SetBool(const char* key, bool value) { Prefs::SetInt(key, value ? 1 : 0); }
}  // namespace

int CurrentGame::money() { return Prefs::GetInt(kMoneyKey, 100); }
void CurrentGame::set_money(int value) {
  Prefs::SetInt(kMoneyKey, value);
  if (TopBarMenu::Instance) TopBarMenu::Instance->SetGoldText(value);
  // The town's counter follows the purse as it is paid and collected.
  if (Lazy::mainHud) Lazy::mainHud->SetMoneyText(value);
}

int CurrentGame::diamond() { return Prefs::GetInt(kDiamondKey, 10); }
void CurrentGame::set_diamond(int value) {
  Prefs::SetInt(kDiamondKey, value);
  if (TopBarMenu::Instance) TopBarMenu::Instance->SetDiamondText(value);
}

int CurrentGame::unlockedLevel() { return Prefs::GetInt(kUnlockedLevelKey, 0); }
void CurrentGame::set_unlockedLevel(int value) { Prefs::SetInt(kUnlockedLevelKey, value); }

int CurrentGame::selectedLevel() { return Prefs::GetInt(kSelectedLevelKey, 0); }
void CurrentGame::set_selectedLevel(int value) { Prefs::SetInt(kSelectedLevelKey, value); }

int CurrentGame::selectedVehicleIndex() { return Prefs::GetInt(kSelectedVehicleIndexKey, 0); }
void CurrentGame::set_selectedVehicleIndex(int value) { Prefs::SetInt(kSelectedVehicleIndexKey, value); }

bool CurrentGame::vibrate() { return GetBool(kVibrateKey, true); }
void CurrentGame::set_vibrate(bool value) {
  Haptics::SetEnabled(value);
  SetBool(kVibrateKey, value);
}

int CurrentGame::GraphicsDetailLevel() { return Prefs::GetInt(kGraphicsDetailLevelKey, 2); }
void CurrentGame::set_GraphicsDetailLevel(int value) { Prefs::SetInt(kGraphicsDetailLevelKey, value); }

bool CurrentGame::BatterySave() { return GetBool(kBatterySaveKey, false); }
void CurrentGame::set_BatterySave(bool value) { SetBool(kBatterySaveKey, value); }

std::string CurrentGame::selectedVehicleName() {
  GameLibrary* library = GameLibrary::Instance();
  if (!library) return {};
  VehicleBodyDefinition* body = library->VehicleBodyAt(selectedVehicleIndex());
  return body ? body->name() : std::string();
}

}  // namespace ih
