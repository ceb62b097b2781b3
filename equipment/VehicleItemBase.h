#pragma once
// Base of every piece of equipment a vehicle slot can carry (guns, skills, boost, bullbar, wrecking ball).
// The loadout instantiates the item under its slot's attach point and pushes the catalogue's properties
// into it by name; in-level upgrades call the same names with "Temp" and a percentage.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"
#include "game/GameSounds.h"
#include "vehicle/JoystickSkillButtonState.h"
#include "vehicle/RendererContainer.h"

namespace ih {

class Image;
class Vehicle;

class VehicleItemBase : public Behaviour {
 public:
  static constexpr float kImpactSeconds = 0.1f;

  // False: switched on when the player's vehicle starts. True: on only while the fire button is held.
  bool activateWithFireButton = false;
  // The fire button's progress image; only the vehicle's first fire-button item gets it.
  Ref<Image> fireProgressImage;
  bool active = false;

  // The Vehicle among the item's ancestors, found on first use and kept; null for items not on a vehicle
  // (the headquarters' turret guns).
  Vehicle* ownerVehicle();

  // Runs the start step.
  void Start() override;
  // The start step: only waits for the end of the first frame; shooting items replace it.
  virtual Routine StartCR();
  // Built on first read: one container per mesh renderer of the item and its children, in hierarchy order.
  virtual std::vector<RendererContainer>& RendererContainers();
  virtual void set_RendererContainers(std::vector<RendererContainer> containers);
  // The white flash of a hit; a new one restarts it, so the colours return 0.1 s after the last call.
  virtual void Impact();
  virtual Routine ImpactCR();
  // The skill button's state changes, for items in a skill slot. Nothing here; skills react.
  virtual void StateListener(JoystickSkillButtonState _state) { (void)_state; }
  // Heard when a skill button sets it off.
  virtual GameSound activationSound() const { return GameSound::Skill; }

 protected:
  // The owner vehicle's tag, or the item's own without one: the side its shots spare.
  const std::string& ResolveOwnerTag();

  std::string ownerTag;
  std::optional<std::vector<RendererContainer>> mRendererContainers;
  RoutineHandle impactRoutine;

 private:
  Ref<Vehicle> mOwnerVehicle;
  bool ownerSearched_ = false;
};

}  // namespace ih
