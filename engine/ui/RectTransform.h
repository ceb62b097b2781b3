#pragma once
// The transform of a UI object: a rectangle placed in its parent's rectangle.
//
// Layout rule: the child's rectangle is the part of the parent's rectangle between the anchors (fractions
// of the parent's size), grown by sizeDelta; the child's pivot sits at the anchor reference point (the
// anchors blended by the pivot) plus anchoredPosition. Units are canvas units: a screen-space canvas
// scales them to pixels, so world positions under it are screen pixels (y up from the bottom).
//
// The local position is kept in step with the layout: setters lay out at once (the subtree too when the
// size changes), and a move made through the plain transform (set_position, a move tween) is read back as
// a new anchoredPosition. Fields written by name (data loading, copies) take effect at the next layout:
// when the object is parented, when its canvas is enabled, or at the UI pass before Update.
#include <string>

#include "engine/core/Transform.h"
#include "engine/math/Bounds.h"

namespace ih {

class Canvas;

class RectTransform : public Transform {
 public:
  enum class Axis { Horizontal, Vertical };

  // A new live object with a rect transform, under `parent` (keeping its local placement).
  static RectTransform* Create(const std::string& name, Transform* parent = nullptr);

  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 anchoredPosition() const;
  Vector2 sizeDelta() const { return sizeDelta_; }
  // Distances of the rectangle's lower-left and upper-right corners from their anchors.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;

  void set_anchorMin(Vector2 v);
  void set_anchorMax(Vector2 v);
  void set_pivot(Vector2 v);
  void set_anchoredPosition(Vector2 v);
  void set_sizeDelta(Vector2 v);
  void set_offsetMin(Vector2 v);
  void set_offsetMax(Vector2 v);
  // Makes the rectangle `size` long along the axis, whatever the anchors.
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  // The rectangle in local space (origin at the pivot), in canvas units.
  Rect rect() const;
  Vector2 size() const { return Size(); }
  // Corners bottom-left, top-left, top-right, bottom-right.
  void GetLocalCorners(Vector3 corners[4]) const;
  void GetWorldCorners(Vector3 corners[4]) const;
  // Bounding rectangle in screen pixels (y up from the bottom), for objects under a screen-space canvas.
  // Under a world-space canvas this is the world x/y extent: there is no camera in the UI model.
  Rect ScreenRect() const;
  bool RectangleContainsScreenPoint(Vector2 screenPoint) const;
  // The screen point in this rectangle's local space; false when it cannot be mapped (a flat scale).
  bool ScreenPointToLocalPoint(Vector2 screenPoint, Vector2& local) const;

  // Lays out this object and everything below it now.
  void ForceUpdateRectTransforms() { Relayout(true); }

  // Screen-space root canvases size and place their own rect transform; set by the canvas.
  void SetDrivingCanvas(Canvas* c);
  Canvas* drivingCanvas() const { return drivingCanvas_; }
  void Relayout(bool children);

 protected:
  void OnTransformParentChanged() override;

 private:
  friend struct UiAccess;
  RectTransform* RectParent() const;
  Vector2 Size() const;
  // Point of the parent's rectangle that this object's pivot sits on before anchoredPosition.
  Vector2 ReferencePoint(const RectTransform& parent) const;
  // Picks up a move made through the plain transform since the last layout.
  void SyncFromLocal() const;
  void SizeChanged();

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  mutable Vector2 anchoredPosition_;
  Vector2 sizeDelta_{100.f, 100.f};

  Canvas* drivingCanvas_ = nullptr;
  Vector2 drivenSize_;
  mutable bool laidOut_ = false;
  mutable Vector2 refPoint_;   // reference point used by the last layout
  mutable Vector2 lastLocal_;  // local x/y the last layout left
  // The parent as a rect transform, cached against the parent pointer (copies set parents directly).
  mutable const Transform* cachedParent_ = nullptr;
  mutable RectTransform* cachedRectParent_ = nullptr;
};

}  // namespace ih
