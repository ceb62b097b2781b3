#pragma once
// Something drawn in a canvas: an image or a text. Graphics with raycastTarget set are what pointer
// events hit; the top-most one under the pointer gets them.
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace ih {

class Canvas;
class RectTransform;

class Graphic : public Behaviour {
 public:
  Color color = Color::white();
  bool raycastTarget = true;

  // Null when the object's transform is a plain one (then it is neither drawn nor hit).
  RectTransform* rectTransform() const;
  // The nearest enabled canvas on this object or above it.
  Canvas* canvas() const;
  // Whether the screen point (pixels, y up) lies on this graphic.
  virtual bool Raycast(Vector2 screenPoint) const;

  // Multiplied into the colour when drawn; set by a selectable's colour transition, not data.
  Color tint() const { return tint_; }
  void set_tint(Color c) { tint_ = c; }

 private:
  Color tint_ = Color::white();
};

}  // namespace ih
