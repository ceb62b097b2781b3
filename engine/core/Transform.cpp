/*
 * Keeps a tree of poses, storing local values and deriving world values on demand. Setters change
 * the local pose and call MarkDirty, which flags the subtree; getters call UpdateWorld, which
 * refreshes the ancestors first and then caches the result. A clean transform therefore has clean
 * ancestors and a dirty one has dirty descendants, which lets both walks stop early. World-space
 * setters convert into the parent's space, and SetParent relinks the tree, recomputing the local
 * pose when the world pose must stay.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace ih {

Transform::~Transform() {
  if (parent_) parent_->RemoveChild(this);
  for (Transform* c : children_) c->parent_ = nullptr;
}

void Transform::RemoveChild(Transform* c) {
  auto it = std::find(children_.begin(), children_.end(), c);
  if (it != children_.end()) children_.erase(it);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == ancestor) return true;
  return false;
}

// Descends one name per step: "Body/Wheel FL" looks for "Body" among the children, then for "Wheel
// FL" among that child's. The first sibling with a matching name is taken without backtracking, so
// a later twin is not searched.
Transform* Transform::Find(const std::string& path) const {
  const Transform* cur = this;
  size_t start = 0;
  while (cur && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<Transform*>(cur);
}

void Transform::MarkDirty() {
  // Both are updated before the early return, so a setter called again before any read still
  // counts as a change here.
  ++worldVersion_;
  hasChanged = true;
  if (dirty_) return;  // descendants are already dirty too
  dirty_ = true;
  invDirty_ = true;
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::UpdateWorld() const {
  if (!dirty_) return;
  Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  if (parent_) {
    parent_->UpdateWorld();
    // Rotation is combined from quaternions rather than taken from the matrix, where scale is
    // mixed in.
    worldRotation_ = parent_->worldRotation_ * localRotation_;
    localToWorld_ = parent_->localToWorld_ * local;
  } else {
    worldRotation_ = localRotation_;
    localToWorld_ = local;
  }
  worldPosition_ = {localToWorld_.m[3][0], localToWorld_.m[3][1], localToWorld_.m[3][2]};
  dirty_ = false;
  invDirty_ = true;
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  UpdateWorld();
  return localToWorld_;
}

const Matrix4x4& Transform::worldToLocalMatrix() const {
  UpdateWorld();
  if (invDirty_) {
    worldToLocal_ = localToWorld_.inverse();
    invDirty_ = false;
  }
  return worldToLocal_;
}

Vector3 Transform::position() const {
  UpdateWorld();
  return worldPosition_;
}

Quaternion Transform::rotation() const {
  UpdateWorld();
  return worldRotation_;
}

// Multiplies the scales up the chain axis by axis and ignores rotation, so the result is only
// approximate for a rotated child of an unevenly scaled parent.
Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (const Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(s, p->localScale_);
  return s;
}

void Transform::set_localPosition(Vector3 p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::set_localRotation(const Quaternion& q) {
  localRotation_ = q.normalized();
  MarkDirty();
}
void Transform::set_localScale(Vector3 s) {
  localScale_ = s;
  MarkDirty();
}

void Transform::set_position(Vector3 p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  MarkDirty();
}

void Transform::set_rotation(const Quaternion& q) {
  localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q).normalized();
  MarkDirty();
}

void Transform::SetPositionAndRotation(Vector3 p, const Quaternion& q) {
  set_rotation(q);
  set_position(p);
}

void Transform::SetLocalPositionAndRotation(Vector3 p, const Quaternion& q) {
  localPosition_ = p;
  localRotation_ = q.normalized();
  MarkDirty();
}

void Transform::Translate(Vector3 d, bool worldSpace) {
  set_position(position() + (worldSpace ? d : TransformDirection(d)));
}

void Transform::Rotate(Vector3 e, bool worldSpace) {
  Quaternion q = Quaternion::Euler(e);
  if (worldSpace)
    set_rotation(q * rotation());
  else
    set_localRotation(localRotation_ * q);
}

void Transform::Rotate(Vector3 axis, float degrees, bool worldSpace) {
  if (worldSpace)
    set_rotation(Quaternion::AngleAxis(degrees, axis) * rotation());
  else
    set_localRotation(localRotation_ * Quaternion::AngleAxis(degrees, axis));
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
  Quaternion q = Quaternion::AngleAxis(degrees, axis);
  // Turns the offset from the pivot: with the pivot at the origin, (1, 0, 0) turned 180 degrees
  // about y lands at (-1, 0, 0).
  Vector3 p = point + q * (position() - point);
  set_rotation(q * rotation());
  set_position(p);
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
  Vector3 d = worldPoint - position();
  // A target closer than about 1e-6 units gives no usable direction, so the rotation is left
  // alone.
  if (d.sqrMagnitude() < 1e-12f) return;
  set_rotation(Quaternion::LookRotation(d, worldUp));
}

void Transform::SetParent(Transform* p, bool worldPositionStays) {
  if (p == parent_) return;
  // IsChildOf is true for the transform itself, so this also refuses self-parenting. A cycle would
  // make root() loop forever.
  if (p && p->IsChildOf(this)) {
    Log::Error(Str("Cannot parent '", gameObject().name(), "' under its own descendant"));
    return;
  }
  if (p && p->gameObject().isTemplate() != gameObject().isTemplate()) {
    Log::Error(Str("Cannot mix a template and a live object in one hierarchy ('", gameObject().name(), "')"));
    return;
  }
  // The world pose has to be read while the old parent is still linked.
  Vector3 wp = position();
  Quaternion wr = rotation();
  Vector3 ws = lossyScale();
  if (parent_) parent_->RemoveChild(this);
  parent_ = p;
  if (p) p->children_.push_back(this);
  if (worldPositionStays) {
    if (p) {
      localPosition_ = p->InverseTransformPoint(wp);
      localRotation_ = (Quaternion::Inverse(p->rotation()) * wr).normalized();
      Vector3 ps = p->lossyScale();
      // World scale 2 under a parent of scale 4 gives local 0.5. A zero parent axis gives 0
      // instead of a division by zero.
      localScale_ = {ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0};
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  dirty_ = false;  // force the walk: the whole subtree's world pose changed
  MarkDirty();
  GameObject& go = gameObject();
  bool parentActive = p ? p->gameObject().activeInHierarchy() : true;
  go.UpdateActiveInHierarchy(parentActive);
  OnTransformParentChanged();
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& v = parent_->children_;
  v.erase(std::find(v.begin(), v.end(), this));
  // Clamped after the removal: moving A to 3 in A, B, C leaves two entries, so the index becomes 2
  // and A goes last.
  index = std::clamp(index, 0, static_cast<int>(v.size()));
  v.insert(v.begin() + index, this);
}

void Transform::SetAsLastSibling() {
  if (parent_) SetSiblingIndex(static_cast<int>(parent_->children_.size()));
}
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

void Transform::DetachChildren() {
  // SetParent removes each child from children_, so the loop needs its own copy.
  std::vector<Transform*> kids = children_;
  for (Transform* c : kids) c->SetParent(nullptr, true);
}

}  // namespace ih
