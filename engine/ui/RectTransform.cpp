/*
 * Turns anchors, pivot, size delta and anchored position into the plain transform's local
 * position, and moves made through that transform back into an anchored position. Relayout places
 * the object and records the reference point and the local x/y it left; SyncFromLocal compares
 * against that record to spot an outside move. Size is worked out up the parents on each call,
 * except on a canvas-driven root, which keeps its last layout's size.
 */
#include "engine/ui/RectTransform.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/ui/UiAccess.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Screen.h"

namespace ih {

void UiAccess::Fields(TypeBuilder<RectTransform>& t) {
  t.Field("anchorMin", &RectTransform::anchorMin_);
  t.Field("anchorMax", &RectTransform::anchorMax_);
  t.Field("pivot", &RectTransform::pivot_);
  t.Field("anchoredPosition", &RectTransform::anchoredPosition_);
  t.Field("sizeDelta", &RectTransform::sizeDelta_);
}

IH_COMPONENT(RectTransform, Transform) { UiAccess::Fields(t); }

namespace {
Vector2 XY(Vector3 v) { return {v.x, v.y}; }
Vector2 ScreenSize() { return {static_cast<float>(Screen::width()), static_cast<float>(Screen::height())}; }
}  // namespace

RectTransform* RectTransform::Create(const std::string& name, Transform* parent) {
  auto* go = new GameObject(name);
  auto* rt = go->ReplaceTransform<RectTransform>();
  if (parent) rt->SetParent(parent, false);
  return rt;
}

// The cast is repeated only when the parent pointer changes; under a plain transform, or no
// parent, the result is null.
RectTransform* RectTransform::RectParent() const {
  const Transform* p = parent();
  if (p != cachedParent_) {
    cachedParent_ = p;
    cachedRectParent_ = dynamic_cast<RectTransform*>(const_cast<Transform*>(p));
  }
  return cachedRectParent_;
}

Vector2 RectTransform::Size() const {
  // As of the last layout, like the world pose.
  if (drivingCanvas_) return drivenSize_;
  // Without a rectangle above, the size is sizeDelta alone. In a parent 800 wide, anchors 0.25 and
  // 0.75 with sizeDelta 20 give 400 + 20 = 420.
  const RectTransform* p = RectParent();
  Vector2 ps = p ? p->Size() : Vector2::zero();
  return {ps.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x, ps.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
}

Rect RectTransform::rect() const {
  Vector2 s = Size();
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

// Measured from the parent's pivot: a parent 800 wide with pivot 0.5 starts at -400, so anchors 0
// and 1 blended by a child pivot of 0.25 give -400 + 200 = -200.
Vector2 RectTransform::ReferencePoint(const RectTransform& parent) const {
  Rect pr = parent.rect();
  float ax = Mathf::LerpUnclamped(anchorMin_.x, anchorMax_.x, pivot_.x);
  float ay = Mathf::LerpUnclamped(anchorMin_.y, anchorMax_.y, pivot_.y);
  return {pr.x + pr.width * ax, pr.y + pr.height * ay};
}

// Before the first layout there is no record to compare with, and an anchored position from data
// must survive. With a reference of -200, a local x moved to -150 reads back as 50.
void RectTransform::SyncFromLocal() const {
  if (!laidOut_) return;
  Vector2 lp = XY(localPosition());
  if (lp != lastLocal_) {
    anchoredPosition_ = lp - refPoint_;
    lastLocal_ = lp;
  }
}

Vector2 RectTransform::anchoredPosition() const {
  SyncFromLocal();
  return anchoredPosition_;
}

void RectTransform::Relayout(bool children) {
  if (gameObject().isTemplate()) return;  // templates keep their data as written; copies lay out
  // Must run while refPoint_ still belongs to the previous layout.
  SyncFromLocal();
  Vector3 lp = localPosition();
  if (drivingCanvas_) {
    Vector2 screen = ScreenSize();
    float s = Canvas::ComputeScaleFactor(screen, drivingCanvas_->referenceResolution,
                                         drivingCanvas_->matchWidthOrHeight);
    drivenSize_ = screen / s;
    Vector3 want{pivot_.x * screen.x, pivot_.y * screen.y, 0.f};
    if (lp != want) set_localPosition(want);
    if (localScale() != Vector3{s, s, s}) set_localScale({s, s, s});
    if (!(localRotation() == Quaternion::identity())) set_localRotation(Quaternion::identity());
    // The anchored position does not place a driven root; the reference is worked back so that the
    // two still add up to the local position.
    refPoint_ = XY(want) - anchoredPosition_;
  } else if (const RectTransform* p = RectParent()) {
    refPoint_ = ReferencePoint(*p);
    Vector2 want = refPoint_ + anchoredPosition_;
    if (want.x != lp.x || want.y != lp.y) set_localPosition({want.x, want.y, lp.z});
  } else {
    // Not inside a rectangle: the transform places it, and the anchored position reads its local x/y.
    // A fresh object takes a non-zero anchored position written in its data.
    if (!laidOut_ && anchoredPosition_ != Vector2::zero())
      set_localPosition({anchoredPosition_.x, anchoredPosition_.y, lp.z});
    else
      anchoredPosition_ = XY(lp);
    refPoint_ = Vector2::zero();
  }
  // Without this record the next sync would take the layout's own move for an outside one.
  lastLocal_ = XY(localPosition());
  laidOut_ = true;
  if (!children) return;
  // Parent before child, since a child's size and reference point come from this rectangle.
  for (Transform* c : this->children())
    if (auto* r = dynamic_cast<RectTransform*>(c)) r->Relayout(true);
}

void RectTransform::OnTransformParentChanged() {
  if (gameObject().isTemplate()) return;
  Vector2 lp = XY(localPosition());
  // SyncFromLocal would subtract the old parent's reference point, so the move is resolved and
  // recorded here, before Relayout syncs. An unchanged local position keeps the anchored position,
  // and the object is placed afresh in the new parent.
  if (laidOut_ && lp != lastLocal_) {
    // The reparenting kept the world position: the anchored position now follows from the new parent.
    const RectTransform* p = RectParent();
    refPoint_ = drivingCanvas_ || !p ? Vector2::zero() : ReferencePoint(*p);
    anchoredPosition_ = lp - refPoint_;
    lastLocal_ = lp;
  }
  Relayout(true);
}

void RectTransform::SetDrivingCanvas(Canvas* c) { drivingCanvas_ = c; }

void RectTransform::SizeChanged() { Relayout(true); }

void RectTransform::set_anchorMin(Vector2 v) {
  SyncFromLocal();
  anchorMin_ = v;
  SizeChanged();
}
void RectTransform::set_anchorMax(Vector2 v) {
  SyncFromLocal();
  anchorMax_ = v;
  SizeChanged();
}
// The pivot is the origin of the children's space, so they are laid out again even though the size
// stays.
void RectTransform::set_pivot(Vector2 v) {
  SyncFromLocal();
  pivot_ = v;
  SizeChanged();
}
// Without the sync first, Relayout would pick up a pending move and overwrite v. Children keep
// their local places.
void RectTransform::set_anchoredPosition(Vector2 v) {
  SyncFromLocal();
  anchoredPosition_ = v;
  Relayout(false);
}
void RectTransform::set_sizeDelta(Vector2 v) {
  SyncFromLocal();
  sizeDelta_ = v;
  SizeChanged();
}

Vector2 RectTransform::offsetMin() const {
  Vector2 a = anchoredPosition();
  return {a.x - sizeDelta_.x * pivot_.x, a.y - sizeDelta_.y * pivot_.y};
}
Vector2 RectTransform::offsetMax() const {
  Vector2 a = anchoredPosition();
  return {a.x + sizeDelta_.x * (1.f - pivot_.x), a.y + sizeDelta_.y * (1.f - pivot_.y)};
}

// Keeps the upper-right corner fixed. With x 10, sizeDelta 100 and pivot 0.5 the offsets are -40
// and 60; a new minimum of -20 gives sizeDelta 80 and x 20, so the maximum is still 60. Calling
// offsetMin() also syncs, so the fields can then be changed directly.
void RectTransform::set_offsetMin(Vector2 v) {
  Vector2 o = v - offsetMin();
  sizeDelta_ -= o;
  anchoredPosition_ += Vector2{o.x * (1.f - pivot_.x), o.y * (1.f - pivot_.y)};
  SizeChanged();
}
void RectTransform::set_offsetMax(Vector2 v) {
  Vector2 o = v - offsetMax();
  sizeDelta_ += o;
  anchoredPosition_ += Vector2{o.x * pivot_.x, o.y * pivot_.y};
  SizeChanged();
}

// Solves Size for sizeDelta: parent 800, anchors 0 to 0.5 and size 300 give 300 - 400 = -100.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const RectTransform* p = drivingCanvas_ ? nullptr : RectParent();
  Vector2 ps = p ? p->Size() : Vector2::zero();
  Vector2 d = sizeDelta_;
  if (axis == Axis::Horizontal)
    d.x = size - ps.x * (anchorMax_.x - anchorMin_.x);
  else
    d.y = size - ps.y * (anchorMax_.y - anchorMin_.y);
  set_sizeDelta(d);
}

void RectTransform::GetLocalCorners(Vector3 corners[4]) const {
  Rect r = rect();
  corners[0] = {r.x, r.y, 0.f};
  corners[1] = {r.x, r.y + r.height, 0.f};
  corners[2] = {r.x + r.width, r.y + r.height, 0.f};
  corners[3] = {r.x + r.width, r.y, 0.f};
}

void RectTransform::GetWorldCorners(Vector3 corners[4]) const {
  GetLocalCorners(corners);
  const Matrix4x4& m = localToWorldMatrix();
  for (int i = 0; i < 4; ++i) corners[i] = m.MultiplyPoint(corners[i]);
}

Rect RectTransform::ScreenRect() const {
  Vector3 c[4];
  GetWorldCorners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::fmin(x0, c[i].x), x1 = std::fmax(x1, c[i].x);
    y0 = std::fmin(y0, c[i].y), y1 = std::fmax(y1, c[i].y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ScreenPointToLocalPoint(Vector2 screenPoint, Vector2& local) const {
  // Where the view ray through the point (straight down the z axis) meets the rectangle's plane.
  Vector3 origin = position();
  Vector3 normal = rotation() * Vector3::forward();
  if (std::fabs(normal.z) < 1e-6f) return false;  // seen edge-on
  Vector3 s = lossyScale();
  if (std::fabs(s.x) < 1e-12f || std::fabs(s.y) < 1e-12f) return false;
  // The plane equation solved for z: with normal (0.6, 0, 0.8), a point 8 to the right lies 8 *
  // 0.6 / 0.8 = 6 below the origin's z.
  float z = origin.z - ((screenPoint.x - origin.x) * normal.x + (screenPoint.y - origin.y) * normal.y) / normal.z;
  Vector3 p = InverseTransformPoint({screenPoint.x, screenPoint.y, z});
  local = {p.x, p.y};
  // local is already written here, so its value counts only when the result is true.
  return std::isfinite(p.x) && std::isfinite(p.y);
}

bool RectTransform::RectangleContainsScreenPoint(Vector2 screenPoint) const {
  Vector2 local;
  return ScreenPointToLocalPoint(screenPoint, local) && rect().Contains(local);
}

}  // namespace ih
