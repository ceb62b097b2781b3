#pragma once
// A sprite (or a plain colour when it has none) drawn in its rectangle: stretched, 9-sliced, tiled, or
// partly filled like a bar or a cooldown clock.
#include "engine/core/Object.h"
#include "engine/math/Bounds.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace ih {

enum class ImageType { Simple, Sliced, Tiled, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic {
 public:
  Ref<Sprite> sprite;
  ImageType type = ImageType::Simple;  // "imageType" in data, where "type" names the component
  FillMethod fillMethod = FillMethod::Radial360;
  // Where the fill starts:
  //   Horizontal: 0 left, 1 right.            Vertical: 0 bottom, 1 top.
  //   Radial90 (corner): 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right.
  //   Radial180 (edge the half turn sits on): 0 bottom, 1 left, 2 top, 3 right.
  //   Radial360 (direction of the start): 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  float fillAmount = 1.f;  // 0..1
  bool fillClockwise = true;
  bool preserveAspect = false;

  // Sets the rectangle's size to the sprite's pixel size.
  void SetNativeSize();

  // The part of `r` a Simple or Filled image covers: all of it, or the centred largest rectangle with
  // the sprite's proportions when preserveAspect is set.
  Rect DrawRect(const Rect& r) const;

  // The filled region of `r` as a triangle fan around points[0] (counter-clockwise, y up).
  // Empty (count 0) when nothing is filled.
  struct FillShape {
    Vector2 points[8];
    int count = 0;
  };
  static FillShape ComputeFill(const Rect& r, FillMethod method, int origin, float amount, bool clockwise);
  FillShape ComputeFill(const Rect& r) const { return ComputeFill(r, fillMethod, fillOrigin, fillAmount, fillClockwise); }
};

}  // namespace ih
