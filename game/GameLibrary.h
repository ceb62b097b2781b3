#pragma once
// The catalogue: vehicle bodies in shop order, level templates in play order and the icon and colour
// of each property title. Loaded from the resource "GameLibrary" (a template whose root carries this
// component) and instantiated into the scene on first use, so each scene gets its own.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/ui/Sprite.h"

namespace ih {

class Level;
class VehicleBodyDefinition;
class VehicleItemDefinitionBase;

struct SpriteDataContainer {
  std::string tag;  // matched against a property's title
  Ref<Sprite> sprite;
  Color color = Color::white();
};

class GameLibrary : public Behaviour {
 public:
  static constexpr const char* kResourcePath = "GameLibrary";

  std::vector<Ref<VehicleBodyDefinition>> vehicleBodyDefinitions;
  std::vector<Ref<Level>> levels;
  SpriteDataContainer defaultSpriteData;
  std::vector<SpriteDataContainer> spriteDataContainers;

  // The scene's library, made from the resource on first use. Null, with an error, when the resource
  // is missing or its root has no GameLibrary.
  static GameLibrary* Instance();

  // A new list of the body definitions, typed as items (the shop's body list).
  std::vector<VehicleItemDefinitionBase*> vehicleBodyDefinitionBases() const;
  // The first entry tagged exactly `_tag`, else the default.
  const SpriteDataContainer& GetSpriteByName(const std::string& _tag) const;

  // Checked lookups by the stored indices: null, with an error naming the index, when outside the lists.
  VehicleBodyDefinition* VehicleBodyAt(int index) const;
  Level* LevelAt(int index) const;

  // Whether the body at `index` is owned, by its own saved flag (whatever body is selected).
  bool BodyOwned(int index) const;
  // `preferred` when that body is owned; else the nearest owned body before it, else after it; -1 when
  // no body is owned.
  int OwnedBodyIndex(int preferred) const;

 private:
  static inline Ref<GameLibrary> instance_;
  static inline bool missingReported_ = false;
};

}  // namespace ih
