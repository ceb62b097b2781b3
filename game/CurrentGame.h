#pragma once
// The player's progress and settings. Nothing is cached: every property reads or writes its key in the
// preferences store at the moment it is used, so a value written anywhere is seen everywhere at once.
#include <string>

namespace ih {

class CurrentGame {
 public:
  static constexpr const char* kMoneyKey = "money";
  static constexpr const char* kDiamondKey = "diamond";
  static constexpr const char* kUnlockedLevelKey = "unlockedLevel";
  static constexpr const char* kSelectedLevelKey = "selectedLevel";
  static constexpr const char* kSelectedVehicleIndexKey = "selectedVehicleIndex";
  static constexpr const char* kVibrateKey = "vibrate";
  static constexpr const char* kGraphicsDetailLevelKey = "GraphicsDetailLevel";
  static constexpr const char* kBatterySaveKey = "BatterySave";
  static constexpr const char* kMusicOnKey = "MusicOn";
  static constexpr const char* kSoundOnKey = "SoundOn";

  // Every read checks the stored value's sane range once, here: money and diamonds are never negative,
  // the level and body indices point into the catalogue (an index outside it reads as its first entry),
  // the graphics level is 0..2. A value outside is corrected with a warning naming the key; reads write
  // nothing. Writes store what they are given: add with Mathf::SaturatingAdd.

  // Soft currency; never clamped on writing, callers check affordability. The setter updates the top bar.
  static int money();
  static void set_money(int value);
  static int diamond();
  static void set_diamond(int value);
  // 0-based index of the highest level the player may enter.
  static int unlockedLevel();
  static void set_unlockedLevel(int value);
  static int selectedLevel();
  static void set_selectedLevel(int value);
  static int selectedVehicleIndex();
  static void set_selectedVehicleIndex(int value);
  // The setter switches the haptics module before it stores the flag.
  static bool vibrate();
  static void set_vibrate(bool value);
  static int GraphicsDetailLevel();
  static void set_GraphicsDetailLevel(int value);
  static bool BatterySave();
  static void set_BatterySave(bool value);
  // The settings' music and sound switches (on by default); a stored value other than 1 or 0 reads as
  // on, with a warning. The setters switch the audio system before they store the flag.
  static bool MusicOn();
  static void set_MusicOn(bool value);
  static bool SoundOn();
  static void set_SoundOn(bool value);

  // Asset name of the selected body definition; it prefixes every per-item key. Empty (with an error)
  // when the catalogue is missing or has no body.
  static std::string selectedVehicleName();
};

}  // namespace ih
