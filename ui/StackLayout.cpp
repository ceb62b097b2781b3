/*
 * Walks an object's active RectTransform children in every LateUpdate and sets their anchors,
 * pivot and position so that they stand in one line. Arrange keeps the running offset and Place
 * writes it to the child.
 */
#include "ui/StackLayout.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/RectTransform.h"

namespace ih {

IH_COMPONENT(StackLayout, Behaviour) {
  t.Field("vertical", &StackLayout::vertical);
  t.Field("spacing", &StackLayout::spacing);
  t.Field("padding", &StackLayout::padding);
  t.Field("centred", &StackLayout::centred);
}

namespace {
void Place(RectTransform& rt, Vector2 anchor, Vector2 pivot, Vector2 at) {
  // Anchors and pivot go first, since the position is measured between them.
  if (rt.anchorMin() != anchor) rt.set_anchorMin(anchor);
  if (rt.anchorMax() != anchor) rt.set_anchorMax(anchor);
  if (rt.pivot() != pivot) rt.set_pivot(pivot);
  if (rt.anchoredPosition() != at) rt.set_anchoredPosition(at);
}
}  // namespace

void StackLayout::Arrange() {
  float total = 0.f;
  int count = 0;
  if (!vertical && centred) {
    for (Transform* child : transform().children()) {
      auto* rt = dynamic_cast<RectTransform*>(child);
      if (!rt || !child->gameObject().activeSelf()) continue;
      total += rt->sizeDelta().x + (count++ > 0 ? spacing : 0.f);
    }
  }
  // Two children 100 wide with spacing 20 make a total of 220, so a centred row without padding
  // starts at -110 and its second child at 10. Padding is not part of the total: it shifts a
  // centred row to the right.
  float along = padding + (!vertical && centred ? -total * 0.5f : 0.f);
  for (Transform* child : transform().children()) {
    auto* rt = dynamic_cast<RectTransform*>(child);
    if (!rt || !child->gameObject().activeSelf()) continue;
    if (vertical) {
      Place(*rt, {0.5f, 1.f}, {0.5f, 1.f}, {0.f, -along});
      along += rt->sizeDelta().y + spacing;
    } else {
      Place(*rt, {centred ? 0.5f : 0.f, 0.5f}, {0.f, 0.5f}, {along, 0.f});
      along += rt->sizeDelta().x + spacing;
    }
  }
}

void StackLayout::LateUpdate() { Arrange(); }

}  // namespace ih
