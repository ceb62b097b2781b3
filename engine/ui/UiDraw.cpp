/*
 * Turns the graphics of the canvases into a flat list of draw items. BuildUiDrawList lays the UI
 * out, has UiSystem collect the elements and goes over them in up to two passes, split by whether
 * the canvas is in screen space. MakeItem works out colour, corners and scale for each element and
 * turns down a graphic that would show nothing. Without a UI system the list comes back empty.
 */
#include "engine/ui/UiDraw.h"

#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiKinds.h"
#include "engine/ui/UiSystem.h"

namespace ih {

namespace {

bool MakeItem(const UiElement& e, const WorldToScreen* project, UiDrawItem& item) {
  RectTransform* rt = e.graphic->rectTransform();
  if (!rt) return false;
  item.graphic = e.graphic;
  uint8_t kinds = UiKind::Of(e.graphic);
  item.image = (kinds & UiKind::kImage) ? static_cast<const Image*>(e.graphic) : nullptr;
  item.text = (kinds & UiKind::kText) ? static_cast<const Text*>(e.graphic) : nullptr;
  Color c = e.graphic->color;
  Color t = e.graphic->tint();
  item.color = {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a * e.alpha};
  // The negated comparison turns away a NaN alpha as well as zero and negative ones.
  if (!(item.color.a > 0.f)) return false;
  if (item.text && item.text->text().empty()) return false;
  Vector3 w[4];
  rt->GetWorldCorners(w);
  for (int i = 0; i < 4; ++i) {
    if (!project) {
      item.corners[i] = {w[i].x, w[i].y};
    } else if (!(*project)(w[i], item.corners[i])) {
      // One corner the projection rejects drops the whole graphic; nothing is clipped.
      return false;
    }
  }
  const Vector2* p = item.corners;
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::fmin(x0, p[i].x), x1 = std::fmax(x1, p[i].x);
    y0 = std::fmin(y0, p[i].y), y1 = std::fmax(y1, p[i].y);
  }
  item.rect = {x0, y0, x1 - x0, y1 - y0};
  if (!(item.rect.width > 0.f) || !(item.rect.height > 0.f)) return false;
  // Corners 0 and 1 share x and corners 0 and 3 share y exactly when nothing turns the rectangle.
  item.axisAligned = std::fabs(p[0].x - p[1].x) < 1e-3f && std::fabs(p[0].y - p[3].y) < 1e-3f && p[1].y > p[0].y;
  if (!project) {
    item.scale = std::fabs(rt->lossyScale().y);
  } else {
    float h = rt->rect().height;
    // The left edge in pixels over its height in canvas units: 0.5 units projected to 50 pixels
    // give 100.
    item.scale = h > 0.f ? Vector2::Distance(p[0], p[1]) / h : 0.f;
  }
  item.sortingOrder = e.sortingOrder;
  return true;
}

}  // namespace

void BuildUiDrawList(std::vector<UiDrawItem>& out, const WorldToScreen& worldToScreen) {
  out.clear();
  UiSystem* ui = UiSystem::Current();
  if (!ui) return;
  ui->UpdateLayout();
  static thread_local std::vector<UiElement> elements;
  const bool withWorld = static_cast<bool>(worldToScreen);
  ui->CollectElements(elements, withWorld);
  // World-space canvases first: they are part of the picture the screen-space ones cover.
  for (int pass = withWorld ? 0 : 1; pass < 2; ++pass) {
    // Elements come in runs that share a canvas, so isScreenSpace is asked once per run.
    const Canvas* canvas = nullptr;
    bool screenSpace = false;
    for (const UiElement& e : elements) {
      if (e.canvas != canvas) {
        canvas = e.canvas;
        screenSpace = canvas->isScreenSpace();
      }
      if (screenSpace != (pass == 1)) continue;
      UiDrawItem item;
      if (MakeItem(e, screenSpace ? nullptr : &worldToScreen, item)) out.push_back(item);
    }
  }
}

}  // namespace ih
