#include "engine/ui/UiDraw.h"

#include <cmath>

#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiKinds.h"
#include "engine/ui/UiSystem.h"

namespace ih {

void BuildUiDrawList(std::vector<UiDrawItem>& out) {
  out.clear();
  UiSystem* ui = UiSystem::Current();
  if (!ui) return;
  ui->UpdateLayout();
  static thread_local std::vector<UiElement> elements;
  ui->CollectElements(elements);
  for (const UiElement& e : elements) {
    RectTransform* rt = e.graphic->rectTransform();
    if (!rt) continue;
    UiDrawItem item;
    item.graphic = e.graphic;
    uint8_t kinds = UiKind::Of(e.graphic);
    item.image = (kinds & UiKind::kImage) ? static_cast<const Image*>(e.graphic) : nullptr;
    item.text = (kinds & UiKind::kText) ? static_cast<const Text*>(e.graphic) : nullptr;
    Color c = e.graphic->color;
    Color t = e.graphic->tint();
    item.color = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a * e.alpha};
    if (!(item.color.a > 0.f)) continue;
    if (item.text && item.text->text().empty()) continue;
    Vector3 w[4];
    rt->GetWorldCorners(w);
    for (int i = 0; i < 4; ++i) item.corners[i] = {w[i].x, w[i].y};
    float x0 = w[0].x, x1 = w[0].x, y0 = w[0].y, y1 = w[0].y;
    for (int i = 1; i < 4; ++i) {
      x0 = std::fmin(x0, w[i].x), x1 = std::fmax(x1, w[i].x);
      y0 = std::fmin(y0, w[i].y), y1 = std::fmax(y1, w[i].y);
    }
    item.rect = {x0, y0, x1 - x0, y1 - y0};
    if (!(item.rect.width > 0.f) || !(item.rect.height > 0.f)) continue;
    // Corners 0 and 1 share x and corners 0 and 3 share y exactly when nothing turns the rectangle.
    item.axisAligned = std::fabs(w[0].x - w[1].x) < 1e-3f && std::fabs(w[0].y - w[3].y) < 1e-3f && w[1].y > w[0].y;
    item.scale = std::fabs(rt->lossyScale().y);
    item.sortingOrder = e.sortingOrder;
    out.push_back(item);
  }
}

}  // namespace ih
