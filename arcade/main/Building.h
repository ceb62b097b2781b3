#pragma once
#include "arcade/base/BuildingBase.h"

namespace ih {

class Building : public BuildingBase {
 public:
  float appearDuration = 0.3f;  // seconds to grow in

  void Animate() override;
};

}  // namespace ih
