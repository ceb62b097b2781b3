// Asset records: the input is written as items/Fuzz.json beside the shipped catalogue, loaded and
// validated as the game loads any record (its references to other assets, or to itself, resolved).
// An item record then goes through what the shop and the loadout do with one: the shop's rules on
// the saved progress, building its template and pushing its properties into what was built.
#include <cstddef>
#include <cstdint>

#include "engine/assets/Resources.h"
#include "engine/prefs/Prefs.h"
#include "equipment/VehicleItemBase.h"
#include "fuzz/FuzzSupport.h"
#include "game/VehicleItemDefinition.h"

namespace {
constexpr const char* kPath = "items/Fuzz";
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ih::fuzz::Start("records");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ih;
  fuzz::WriteAsset(kPath, data, size);
  fuzz::Sandbox sandbox;
  auto* item = Resources::Load<VehicleItemDefinitionBase>(kPath);
  if (!item) return 0;
  // Saved progress is plain here; what it can hold is the preferences target's business.
  Prefs::DeleteAll();
  item->set_Owned(true);
  item->set_OwendUpgradeCount(1);
  (void)item->IsLocked();
  (void)item->CanUpgrade();
  (void)item->UpgradePrice();
  GameObject* made = item->Generate(nullptr);
  for (const VehicleItemPropertyDefinition& p : item->propertyDefinitions) (void)p.CurrentValue();
  if (made)
    if (auto* component = made->GetComponent<VehicleItemBase>()) item->PushProperties(component);
  return 0;
}
