#pragma once
// Which UI roles a component plays, without a dynamic_cast per component: the canvas walks visit every
// component of every UI object each frame, and failing casts through classes with many bases are slow.
#include <cstdint>

namespace ih {

class Component;

namespace UiKind {
enum : uint8_t {
  kGraphic = 1,
  kImage = 2,
  kText = 4,
  kCanvasGroup = 8,
  kCanvas = 16,
};
// Cached per dynamic type.
uint8_t Of(const Component* c);
}  // namespace UiKind

}  // namespace ih
