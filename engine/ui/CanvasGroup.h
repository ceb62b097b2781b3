#pragma once
// Fades and locks a UI subtree: its alpha multiplies every graphic below it, and with interactable or
// blocksRaycasts cleared nothing below it can be used or hit (pointer events reach what is underneath).
// Groups combine with the groups above them unless ignoreParentGroups is set.
#include "engine/core/Component.h"

namespace ih {

class GameObject;

class CanvasGroup : public Behaviour {
 public:
  float alpha = 1.f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // What the enabled groups on an object and above it add up to.
  struct State {
    float alpha = 1.f;
    bool interactable = true;
    bool blocksRaycasts = true;
  };
  static State Evaluate(const GameObject& go);
  // Adds the enabled groups on `go` to `parent`, the state of everything above it.
  static State Combine(State parent, const GameObject& go);
};

}  // namespace ih
