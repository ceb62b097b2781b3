// The saved loadout: the input is the text stored under "<body>_VehicleData". A player's car of one
// of the shipped bodies (picked by the input's length, so each gets its share) is made as a level
// makes it; on its first frame it reads the record, resolves the item names against its body, builds
// every slot's item and pushes the items' properties, then drives a few frames.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/prefs/Prefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "fuzz/FuzzSupport.h"
#include "game/CurrentGame.h"
#include "game/GameLibrary.h"
#include "game/VehicleItemDefinition.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleData.h"

namespace {
constexpr int kFrames = 3;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ih::fuzz::Start("loadout");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ih;
  fuzz::Sandbox sandbox;
  Prefs::DeleteAll();
  GameLibrary* library = GameLibrary::Instance();
  if (!library || library->vehicleBodyDefinitions.empty()) fuzz::Fail("the shipped catalogue has no bodies");
  const int index = static_cast<int>(size % library->vehicleBodyDefinitions.size());
  VehicleBodyDefinition* body = library->VehicleBodyAt(index);
  if (!body || !body->itemTemplate) fuzz::Fail("a shipped body has no template");
  CurrentGame::set_selectedVehicleIndex(index);
  const std::string name = body->itemTemplate->name();
  Prefs::SetString(name + Vehicle::kVehicleDataSuffix, std::string(reinterpret_cast<const char*>(data), size));

  GameObject* made = body->Generate(nullptr);
  auto* vehicle = made ? made->GetComponent<Vehicle>() : nullptr;
  if (!vehicle) fuzz::Fail("a shipped body builds no vehicle");
  made->set_name(name);  // the saved key is made from this name
  vehicle->definition = body;
  fuzz::Step(kFrames);

  // Whatever it read, what it saves must read back as a loadout.
  vehicle->SaveVehicleData();
  VehicleData again;
  std::string error;
  if (!FromJson(Prefs::GetString(name + Vehicle::kVehicleDataSuffix), again, &error))
    fuzz::Fail("the saved loadout does not read back: " + error);
  return 0;
}
