/*
 * Finds the rect transform and canvas a drawn element belongs to, and tests screen points against
 * its rectangle.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiKinds.h"

namespace ih {

IH_COMPONENT(Graphic, Behaviour) {
  t.Field("color", &Graphic::color);
  t.Field("raycastTarget", &Graphic::raycastTarget);
}

RectTransform* Graphic::rectTransform() const { return dynamic_cast<RectTransform*>(&transform()); }

Canvas* Graphic::canvas() const {
  // Starts at the object itself, so a canvas beside the graphic counts before one further up.
  for (const Transform* t = &transform(); t; t = t->parent()) {
    for (Component* c : t->gameObject().components())
      if ((UiKind::Of(c) & UiKind::kCanvas) && static_cast<Canvas*>(c)->enabled()) return static_cast<Canvas*>(c);
  }
  return nullptr;
}

bool Graphic::Raycast(Vector2 screenPoint) const {
  RectTransform* rt = rectTransform();
  // A plain transform has no rectangle, so the test fails.
  return rt && rt->RectangleContainsScreenPoint(screenPoint);
}

}  // namespace ih
