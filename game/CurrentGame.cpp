#include "game/CurrentGame.h"

#include <climits>

#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/device/Haptics.h"
#include "engine/prefs/Prefs.h"
#include "engine/prefs/PrefsRange.h"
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

// The catalogue's list sizes bound the saved indices; without a catalogue only negatives are wrong.
int LevelCount() {
  GameLibrary* library = GameLibrary::Instance();
  return library ? static_cast<int>(library->levels.size()) : 0;
}
int BodyCount() {
  GameLibrary* library = GameLibrary::Instance();
  return library ? static_cast<int>(library->vehicleBodyDefinitions.size()) : 0;
}
}  // namespace

int CurrentGame::money() { return PrefsRange::GetInt(kMoneyKey, 100, 0, INT_MAX); }
void CurrentGame::set_money(int value) {
  Prefs::SetInt(kMoneyKey, value);
  if (TopBarMenu::Instance) TopBarMenu::Instance->SetGoldText(value);
  // The town's counter follows the purse as it is paid and collected.
  if (Lazy::mainHud) Lazy::mainHud->SetMoneyText(value);
}

int CurrentGame::diamond() { return PrefsRange::GetInt(kDiamondKey, 10, 0, INT_MAX); }
void CurrentGame::set_diamond(int value) {
  Prefs::SetInt(kDiamondKey, value);
  if (TopBarMenu::Instance) TopBarMenu::Instance->SetDiamondText(value);
}

int CurrentGame::unlockedLevel() {
  // Winning the last level unlocks one past the catalogue, so the count itself is in range.
  int levels = LevelCount();
  return PrefsRange::GetInt(kUnlockedLevelKey, 0, 0, levels > 0 ? levels : INT_MAX);
}
void CurrentGame::set_unlockedLevel(int value) { Prefs::SetInt(kUnlockedLevelKey, value); }

int CurrentGame::selectedLevel() { return PrefsRange::GetIndex(kSelectedLevelKey, 0, LevelCount()); }
void CurrentGame::set_selectedLevel(int value) { Prefs::SetInt(kSelectedLevelKey, value); }

int CurrentGame::selectedVehicleIndex() { return PrefsRange::GetIndex(kSelectedVehicleIndexKey, 0, BodyCount()); }
void CurrentGame::set_selectedVehicleIndex(int value) { Prefs::SetInt(kSelectedVehicleIndexKey, value); }

bool CurrentGame::vibrate() { return GetBool(kVibrateKey, true); }
void CurrentGame::set_vibrate(bool value) {
  Haptics::SetEnabled(value);
  SetBool(kVibrateKey, value);
}

// Any level but 1 and 2 means low, so an odd stored value reads as 0 rather than the nearest end.
int CurrentGame::GraphicsDetailLevel() { return PrefsRange::GetIndex(kGraphicsDetailLevelKey, 2, 3); }
void CurrentGame::set_GraphicsDetailLevel(int value) { Prefs::SetInt(kGraphicsDetailLevelKey, value); }

bool CurrentGame::BatterySave() { return GetBool(kBatterySaveKey, false); }
void CurrentGame::set_BatterySave(bool value) { SetBool(kBatterySaveKey, value); }

bool CurrentGame::MusicOn() { return PrefsRange::GetFlag(kMusicOnKey, true); }
void CurrentGame::set_MusicOn(bool value) {
  Audio::SetMusicOn(value);
  SetBool(kMusicOnKey, value);
}

bool CurrentGame::SoundOn() { return PrefsRange::GetFlag(kSoundOnKey, true); }
void CurrentGame::set_SoundOn(bool value) {
  Audio::SetEffectsOn(value);
  SetBool(kSoundOnKey, value);
}

std::string CurrentGame::selectedVehicleName() {
  GameLibrary* library = GameLibrary::Instance();
  if (!library) return {};
  // VehicleBodyAt logs a bad index itself, so a null here just becomes an empty name.
  VehicleBodyDefinition* body = library->VehicleBodyAt(selectedVehicleIndex());
  return body ? body->name() : std::string();
}

}  // namespace ih
