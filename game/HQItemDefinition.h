#pragma once
// Turrets and wall groups of the headquarters: authored like vehicle items, but with no price, slot or
// saved state, and their properties always give their level-0 value.
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Sprite.h"
#include "game/VehicleItemPropertyDefinition.h"

namespace ih {

class HQItemDefinition : public AssetRecord {
 public:
  std::string title;
  std::string info;
  Ref<Sprite> icon;
  Ref<GameObject> itemTemplate;
  std::vector<VehicleItemPropertyDefinition> propertyDefinitions;

  // Instantiates the template under `parent`; binds no owners. Null, with an error, without a template.
  virtual GameObject* Generate(Transform* parent);
};

struct HQSlotDefinition {
  Ref<Transform> parent;  // attach point in the headquarters
  Ref<HQItemDefinition> itemDefinition;
};

}  // namespace ih
