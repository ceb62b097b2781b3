#pragma once
// The root of a UI tree. A screen-space canvas covers the screen: its rect transform is sized to the
// screen divided by the scale factor and scaled back up, so its children are laid out in canvas units
// (the reference resolution's pixels) and land on screen pixels.
//
// ScreenSpaceCamera canvases are treated like overlay canvases (the UI model has no camera); WorldSpace
// canvases keep the rect transform the designer placed, are drawn by the 3D side if at all, and get no
// pointer events.
#include "engine/core/Component.h"
#include "engine/math/Vector.h"

namespace ih {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Behaviour {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  // Higher is drawn later and gets pointer events first.
  int sortingOrder = 0;
  // A canvas inside another canvas sorts on its own only with this set; otherwise it is part of its parent.
  bool overrideSorting = false;
  // Built-in scaler: the layout is made for this resolution and scaled to the screen, blending (in log
  // space) between matching the width (0) and matching the height (1).
  Vector2 referenceResolution{1920.f, 1080.f};
  float matchWidthOrHeight = 0.5f;

  // Canvas units to screen pixels; 1 for world-space canvases. A nested canvas uses its root's.
  float scaleFactor() const;
  static float ComputeScaleFactor(Vector2 screenSize, Vector2 referenceResolution, float matchWidthOrHeight);

  bool isRootCanvas() const { return rootCanvas() == this; }
  // The outermost enabled canvas this one is in (itself when none).
  Canvas* rootCanvas() const;
  bool isScreenSpace() const;
  // Root canvases and nested ones that override sorting: sorted and hit on their own.
  bool sortsOnItsOwn() const { return isRootCanvas() || overrideSorting; }
  // Sorting order of the canvas this one is drawn with.
  int effectiveSortingOrder() const;
  RectTransform* rectTransform() const;

  // Lays out every enabled canvas now (after changing canvas fields or the screen in code).
  static void ForceUpdateCanvases();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UiSystem;
  // What the last layout used, to notice screen and setting changes.
  float laidOutScale_ = 0;
  Vector2 laidOutScreen_;
  RenderMode laidOutMode_ = RenderMode::ScreenSpaceOverlay;
  bool laidOutRoot_ = false;
  uint64_t enableSerial_ = 0;  // tie-break between equal sorting orders: later enabled is on top
};

}  // namespace ih
