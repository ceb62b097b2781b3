#pragma once
// The floor plan of an idle-arcade level: on its first frame it puts up the first shop, unowned, under
// the template's own name. Later entries are kept for levels to come.
#include <vector>

#include "arcade/base/ShopBase.h"
#include "engine/core/Component.h"

namespace ih {

class Floors : public Behaviour {
 public:
  std::vector<Ref<ShopBase>> shops;  // shop templates

  void Start() override;
};

}  // namespace ih
