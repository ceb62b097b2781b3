#pragma once
// A small property bar inside an entry of the shop's item list: a black icon, the current value and,
// behind it, the value the top upgrade level reaches.
#include "engine/core/Component.h"
#include "game/VehicleItemPropertyDefinition.h"

namespace ih {

class Image;

class MiniPropertyItem : public Behaviour {
 public:
  Ref<Image> icon;
  Ref<Image> progressImage;
  Ref<Image> progressUpgradeImage;

  void Init(const VehicleItemPropertyDefinition& _property);
  // With the value worked out by the caller (a body's own level, read under its own name).
  void Init(const VehicleItemPropertyDefinition& _property, float _value);
};

}  // namespace ih
