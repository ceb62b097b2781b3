#pragma once
// Raises its events when a press starts and ends on its object: the turbo and fire buttons are held,
// not clicked, so they need both edges.
#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UIEvent.h"

namespace ih {

class PointerPressEvents : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
 public:
  UIEvent onPointerDown;
  UIEvent onPointerUp;

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;
  // A button hidden while held (the level ended) still lets go.
  void OnDisable() override;

 private:
  bool held_ = false;
};

}  // namespace ih
