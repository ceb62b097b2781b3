#pragma once
// Base of everything that can be damaged: the player's and enemy vehicles, enemies, the headquarters,
// turrets and walls. It owns the short white flash of the combatant's meshes when hit.
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"
#include "vehicle/RendererContainer.h"

namespace ih {

class Warrior : public Behaviour {
 public:
  static constexpr float kImpactSeconds = 0.1f;

  // Built on first use from every renderer of the object and its active children, in child order.
  virtual std::vector<RendererContainer>& RendererContainers();
  virtual void set_RendererContainers(std::vector<RendererContainer> containers);
  // Starts the flash, restarting it when one is running, so the colours return 0.1 s after the last hit.
  virtual void Impact();
  virtual Routine ImpactCR();
  virtual void ResetRendererColors();

 protected:
  std::optional<std::vector<RendererContainer>> mRendererContainers;
  RoutineHandle impactRoutine;
};

}  // namespace ih
