#pragma once
// A control that raises onClick when pressed and released over it with the left button or a finger,
// while interactable.
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace ih {

class Button : public Selectable, public IPointerClickHandler {
 public:
  UIEvent onClick;
  // Called for every click a button takes, before its listeners: the game plays its click there.
  static inline void (*onAnyClick)() = nullptr;

  void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace ih
