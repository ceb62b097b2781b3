#pragma once
// Lines up the active children of a UI object one after another: a column from the top down, or a row
// from the left (centred on the object when `centred`). Hidden children take no room, so a list whose
// rows come and go closes up by itself. The children keep their own sizes; their anchors and pivots are
// set to the line's edge.
#include "engine/core/Component.h"

namespace ih {

class StackLayout : public Behaviour {
 public:
  bool vertical = true;
  float spacing = 0;  // canvas units between two children
  float padding = 0;  // before the first child
  bool centred = false;

  // Places the children now (LateUpdate does it every frame, writing only what changed).
  void Arrange();
  void LateUpdate() override;
};

}  // namespace ih
