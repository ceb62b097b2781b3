#pragma once
// A building of the idle-arcade town: the first one comes from the floor plan, the others are built by
// build sites inside it. Its key names the chain of buildings that built it, which every saved component
// below it extends with its own name.
#include <string>

#include "engine/core/Component.h"

namespace ih {

class BuildingBase : public Behaviour {
 public:
  Ref<BuildingBase> owner;  // the building whose site built this one; none for the first building

  // Not cached: the owner's key, "_", this building's name; the name alone without an owner.
  std::string storageKey() const;
};

}  // namespace ih
