#pragma once
// The shop's lists have no layout component: each new row is put below the previous one by hand.
#include "engine/ui/RectTransform.h"

namespace ih {

// Moves a row made from a template `index` rows down from where the template put it, `spacing` canvas
// units apart (0: the row's own height).
inline void StackRow(Component* row, int index, float spacing) {
  auto* rt = row ? dynamic_cast<RectTransform*>(&row->transform()) : nullptr;
  if (!rt) return;
  float step = spacing > 0.f ? spacing : rt->rect().height;
  Vector2 at = rt->anchoredPosition();
  rt->set_anchoredPosition({at.x, at.y - step * static_cast<float>(index)});
}

}  // namespace ih
