// Saved values: the input is the bytes of <data dir>/prefs.sqlite3. The store opens it as the game
// does at start (schema and integrity checks, row by row loading, moving a damaged file aside), then
// the progress store and the catalogue read every saved value the menus and the shop read: money,
// levels, the selected body and, for the items that body takes, ownership, units and upgrade levels
// with the prices and property values worked out from them; then the game boots on them and runs a
// few frames into the main menu (the services' session count and saved dates, the level selector,
// the shop and the top bar read them too). Last, a value is written and saved, and a store that says it committed must give it
// back after reopening.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <system_error>

#include "engine/prefs/Prefs.h"
#include "fuzz/FuzzSupport.h"
#include "game/CurrentGame.h"
#include "game/GameLibrary.h"
#include "game/VehicleItemDefinition.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kProbeKey = "fuzz probe";
constexpr int kProbeValue = 424242;
constexpr int kMenuFrames = 3;  // boot, then two in the menu

void ReadItem(ih::VehicleItemDefinitionBase& item) {
  (void)item.Owned();
  (void)item.OwnedCount();
  (void)item.OwendUpgradeCount();
  (void)item.IsLocked();
  (void)item.CanUpgrade();
  (void)item.UpgradePrice();
  for (ih::VehicleItemPropertyDefinition& p : item.propertyDefinitions) {
    p.Init(&item);  // as building the item does: the value now follows the saved level
    (void)p.CurrentValue();
  }
}

void ReadProgress() {
  using namespace ih;
  (void)CurrentGame::money();
  (void)CurrentGame::diamond();
  (void)CurrentGame::vibrate();
  (void)CurrentGame::GraphicsDetailLevel();
  (void)CurrentGame::BatterySave();
  (void)CurrentGame::selectedVehicleName();
  GameLibrary* library = GameLibrary::Instance();
  if (!library) ih::fuzz::Fail("the shipped catalogue is missing");
  (void)library->LevelAt(CurrentGame::unlockedLevel());
  (void)library->LevelAt(CurrentGame::selectedLevel());
  VehicleBodyDefinition* body = library->VehicleBodyAt(CurrentGame::selectedVehicleIndex());
  if (!body) return;
  ReadItem(*body);
  for (const VehicleSlotsDefinition& slot : body->slots)
    for (const Ref<VehicleItemDefinitionBase>& item : slot.items)
      if (item) ReadItem(*item);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ih::fuzz::Start("prefs");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ih;
  const fs::path& dir = fuzz::DataDir();
  Prefs::Close();
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
  {
    std::ofstream out(dir / "prefs.sqlite3", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  Prefs::Open(dir.string());
  ReadProgress();
  {
    fuzz::Sandbox sandbox;
    fuzz::TheWorld().LoadSceneNow("Boot");
    fuzz::Step(kMenuFrames);
  }

  uint64_t commits = Prefs::commitCount();
  Prefs::SetInt(kProbeKey, kProbeValue);
  Prefs::Save();
  const bool committed = Prefs::commitCount() > commits && !Prefs::filePath().empty();
  Prefs::Close();
  if (committed) {
    Prefs::Open(dir.string());
    if (Prefs::GetInt(kProbeKey, 0) != kProbeValue) fuzz::Fail("a value the store committed did not read back");
    ReadProgress();
  }
  return 0;
}
