#pragma once
// A set of walls built from one headquarters slot; its health property reaches every wall in it.
#include <vector>

#include "engine/core/Component.h"

namespace ih {

class Wall;

class WallGroup : public Behaviour {
 public:
  void SetHealth(float _value);

  // Every wall among the group and its children, collected on first use.
  const std::vector<Ref<Wall>>& walls();

 private:
  std::vector<Ref<Wall>> mWalls;
  bool wallsCollected_ = false;
};

}  // namespace ih
