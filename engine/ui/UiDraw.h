#pragma once
// What a front end draws of the UI, bottom first: every visible graphic of the canvases with its final
// colour and its corners in screen pixels. Headless code can inspect it too.
#include <functional>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Color.h"

namespace ih {

class Graphic;
class Image;
class Text;

struct UiDrawItem {
  const Graphic* graphic = nullptr;
  const Image* image = nullptr;  // one of image and text, or neither for another kind of graphic
  const Text* text = nullptr;
  Vector2 corners[4];  // bottom-left, top-left, top-right, bottom-right; screen pixels, y up
  Rect rect;           // their bounds
  bool axisAligned = true;
  Color color;         // the graphic's colour, its tint and the canvas groups' alpha
  float scale = 1.f;   // screen pixels per canvas unit here (font sizes, slice borders)
  int sortingOrder = 0;
};

// A world point in screen pixels (y up); false when the camera cannot see it (behind it).
using WorldToScreen = std::function<bool(Vector3 world, Vector2& screen)>;

// Lays the canvases out first. `out` is cleared. World-space canvases are included, below every
// screen-space one, when the camera's projection is given.
void BuildUiDrawList(std::vector<UiDrawItem>& out, const WorldToScreen& worldToScreen = {});

}  // namespace ih
