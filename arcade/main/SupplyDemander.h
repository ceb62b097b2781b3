#pragma once
// Asks the shop's workers to fill this place: every `waitTime` seconds, while the place's container has
// room and no manager already holds its demand, the first manager of its products with a free worker gets
// the request; once it is full, every manager that holds the demand lets it go.
#include <vector>

#include "arcade/base/ActorManagerBase.h"
#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace ih {

class SupplyDemander : public Behaviour {
 public:
  float waitTime = 1;  // seconds between two looks

  void Start() override;
  Routine DemandCR();

 private:
  bool Holds(const ActorManagerBase& manager) const;

  Ref<ShopBase> shop_;
  Ref<ActorDemandJobBase> demand_;
  std::vector<Ref<ActorManagerBase>> managers_;
};

}  // namespace ih
