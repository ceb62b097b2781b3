#pragma once
// The scene's pointer-event settings and queries. The events themselves are run by the world's UI system
// before behaviours' Update, so a scene without an EventSystem object still gets them (with the default
// settings); current() makes one on demand for code that asks.
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

namespace ih {

class EventSystem : public Behaviour {
 public:
  static constexpr int kAnyPointer = -1;

  // Screen pixels a pointer must travel from its press before a drag begins.
  int pixelDragThreshold = 10;

  // The scene's event system; made on an object of its own when there is none. Null without a world.
  static EventSystem* current();

  // Whether the pointer (0 the mouse, fingers 1 and up, kAnyPointer for any) is over a raycast target.
  bool IsPointerOverGameObject(int pointerId = kAnyPointer) const;
  // Every raycast target under the screen point, top first.
  void RaycastAll(Vector2 screenPosition, std::vector<RaycastResult>& results) const;
  // The data of a pointer that is down (or of the mouse); null otherwise.
  const PointerEventData* GetPointer(int pointerId) const;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace ih
