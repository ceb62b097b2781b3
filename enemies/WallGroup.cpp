/*
 * Gathers the walls beneath it once and hands a health value on to each that still exists.
 */
#include "enemies/WallGroup.h"

#include "enemies/Wall.h"
#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(WallGroup, Behaviour) { t.Method("SetHealth", &WallGroup::SetHealth); }

const std::vector<Ref<Wall>>& WallGroup::walls() {
  // A flag, not an empty list, marks the search as done, so a group without walls is searched
  // once.
  if (!wallsCollected_) {
    for (Wall* w : GetComponentsInChildren<Wall>(true)) mWalls.emplace_back(w);
    wallsCollected_ = true;
  }
  return mWalls;
}

void WallGroup::SetHealth(float _value) {
  for (const Ref<Wall>& w : walls())
    if (w) w->SetHealth(_value);
}

}  // namespace ih
