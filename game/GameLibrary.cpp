/*
 * Gives the scene one shared catalogue and answers lookups in it by index or tag. Instance loads
 * the resource, instantiates it and keeps the copy for later calls, while the other methods read
 * only that copy's lists. Bodies and levels are addressed by their position, which is also what
 * the saved progress stores, so reordering a list changes what existing saves point to.
 */
#include "game/GameLibrary.h"

#include <algorithm>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/reflect/Instantiate.h"
#include "game/Level.h"
#include "game/VehicleItemDefinition.h"

namespace ih {

IH_RECORD(SpriteDataContainer) {
  t.Field("tag", &SpriteDataContainer::tag);
  t.Field("sprite", &SpriteDataContainer::sprite);
  t.Field("color", &SpriteDataContainer::color);
}

IH_COMPONENT(GameLibrary, Behaviour) {
  t.Field("vehicleBodyDefinitions", &GameLibrary::vehicleBodyDefinitions);
  t.Field("levels", &GameLibrary::levels);
  t.Field("defaultSpriteData", &GameLibrary::defaultSpriteData);
  t.Field("spriteDataContainers", &GameLibrary::spriteDataContainers);
}

GameLibrary* GameLibrary::Instance() {
  if (instance_) return instance_.get();
  GameLibrary* model = Resources::Load<GameLibrary>(kResourcePath);
  if (!model) {
    // Every per-item key read comes through here; one report per missing streak is enough.
    if (!missingReported_)
      Log::Error(Str("GameLibrary: the resource \"", kResourcePath,
                     "\" is missing or its root has no GameLibrary component"));
    missingReported_ = true;
    return nullptr;
  }
  // A successful load ends the streak, so a later failure is reported again.
  missingReported_ = false;
  instance_ = Instantiate(*model);
  return instance_.get();
}

std::vector<VehicleItemDefinitionBase*> GameLibrary::vehicleBodyDefinitionBases() const {
  std::vector<VehicleItemDefinitionBase*> out;
  out.reserve(vehicleBodyDefinitions.size());
  // Unset entries stay in the list as null, so positions here match the indices the saves and
  // VehicleBodyAt use.
  for (const Ref<VehicleBodyDefinition>& d : vehicleBodyDefinitions) out.push_back(d.get());
  return out;
}

// The result refers into this library, so it must not be kept beyond the library's life or a
// change of its list.
const SpriteDataContainer& GameLibrary::GetSpriteByName(const std::string& _tag) const {
  for (const SpriteDataContainer& s : spriteDataContainers)
    if (s.tag == _tag) return s;
  return defaultSpriteData;
}

VehicleBodyDefinition* GameLibrary::VehicleBodyAt(int index) const {
  // An unset entry inside the list is treated like an index outside it.
  if (index < 0 || static_cast<size_t>(index) >= vehicleBodyDefinitions.size() || !vehicleBodyDefinitions[index]) {
    Log::Error(Str("GameLibrary: no vehicle body at index ", index, " (vehicleBodyDefinitions has ",
                   vehicleBodyDefinitions.size(), ")"));
    return nullptr;
  }
  return vehicleBodyDefinitions[index].get();
}

Level* GameLibrary::LevelAt(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= levels.size() || !levels[index]) {
    Log::Error(Str("GameLibrary: no level at index ", index, " (levels has ", levels.size(), ")"));
    return nullptr;
  }
  return levels[index].get();
}

// Unlike VehicleBodyAt this logs nothing, so OwnedBodyIndex can probe bad indices and unset
// entries quietly.
bool GameLibrary::BodyOwned(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= vehicleBodyDefinitions.size()) return false;
  const VehicleBodyDefinition* body = vehicleBodyDefinitions[index].get();
  return body && body->OwnedOn(body->name());
}

int GameLibrary::OwnedBodyIndex(int preferred) const {
  const int count = static_cast<int>(vehicleBodyDefinitions.size());
  if (BodyOwned(preferred)) return preferred;
  // With 5 bodies and 3 preferred but not owned, the order is 2, 1, 0, then 4, so an owned body 0
  // wins over an owned 4. A preferred 9 starts at 4 and goes down; a preferred -3 skips this loop
  // and the next one starts at 0.
  for (int i = std::min(preferred, count) - 1; i >= 0; --i)
    if (BodyOwned(i)) return i;
  for (int i = std::max(preferred + 1, 0); i < count; ++i)
    if (BodyOwned(i)) return i;
  return -1;
}

}  // namespace ih
