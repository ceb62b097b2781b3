#pragma once
// A building of the idle-arcade town: the first one comes from the floor plan (Floors), the others are
// built by build sites (constructors) inside it. Its key names the chain of buildings that built it,
// which every saved component below it extends with its own name.
//
// A building that grows in is inert meanwhile: its behaviours and colliders are switched off and
// afterwards put back to the flags they had when it was set up.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"

namespace ih {

class Collider;

class BuildingBase : public Behaviour {
 public:
  Ref<BuildingBase> owner;  // the building whose site built this one; none for the first building
  // Enabled flags at set-up, of every active behaviour (constructors aside) and collider below.
  std::vector<std::pair<Ref<Behaviour>, bool>> cachedActivities;
  std::vector<std::pair<Ref<Collider>, bool>> cachedColliders;

  // Not cached: the owner's key, "_", this building's name; the name alone without an owner.
  std::string storageKey() const;

  // Names the building (running the designer overrides on it), sets its owner, prepares every site
  // below it (they take payment at once unless the building grows in first), shows the sites whose
  // dependencies are met, remembers what is switched on, and grows in when `animate`.
  virtual void Init(BuildingBase* owner, const std::string& name, bool animate);
  // Base: just makes the building live (SetActivities(true)).
  virtual void Animate();
  // Every site below shows or hides by its dependencies.
  virtual void RefreshConstructors();
  // Sites take payment; remembered behaviours and colliders are on where they were and `state` is set.
  void SetActivities(bool state);

 protected:
  // Inert, grown from scale 0 to 1 over `seconds`, then live.
  void GrowIn(float seconds);
};

}  // namespace ih
