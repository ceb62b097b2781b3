/*
 * Turns collider fields into shape descriptions and answers world-space queries about them. A
 * collider registers with the current PhysicsSystem when enabled, and the Leave value it passes on
 * the way out depends on whether it is disabled, destroyed or simply deleted. The subclasses'
 * Describe bakes the lossy scale into size and centre; bounds and ClosestPoint call it on the live
 * fields and then apply only the transform's position and rotation. FieldsChanged compares the
 * fields with the copies recorded at the last build.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace ih {
namespace {

float MaxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }
float MaxAbs(Vector3 v) { return std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}); }
Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

// Half-extents of the world box around a box with half-extents `h` turned by `q`.
Vector3 RotatedExtents(const Quaternion& q, Vector3 h) {
  // Each turned half-axis adds its absolute reach along the world axes. Half-extents of (1, 1, 1)
  // turned 45 degrees about z reach 0.707 + 0.707 = 1.414 in x and y.
  Vector3 x = q * Vector3{h.x, 0, 0}, y = q * Vector3{0, h.y, 0}, z = q * Vector3{0, 0, h.z};
  return Abs(x) + Abs(y) + Abs(z);
}

}  // namespace

// NaN counts as equal to NaN, so a bad field is reported once, not on every step.
bool FieldDiffers(float a, float b) { return !(a == b || (std::isnan(a) && std::isnan(b))); }
bool FieldDiffers(Vector3 a, Vector3 b) { return FieldDiffers(a.x, b.x) || FieldDiffers(a.y, b.y) || FieldDiffers(a.z, b.z); }

namespace {

Vector3 AxisVector(int axis) { return axis == 0 ? Vector3::right() : axis == 1 ? Vector3::up() : Vector3::forward(); }

// Capsule radius and half the length of its inner segment.
void CapsuleParts(const ShapeDesc& d, float& radius, float& halfSegment) {
  radius = std::fabs(d.radius);
  // A height of 2 with radius 0.5 leaves 0.5. A height below the diameter leaves 0, and the
  // capsule is a sphere.
  halfSegment = std::max(0.f, std::fabs(d.height) * 0.5f - radius);
}

}  // namespace

Collider::~Collider() {
  // Deleted without the usual callbacks (a world going away): leave quietly.
  if (system_) system_->Forget(*this, PhysicsSystem::Leave::Silent);
}

void Collider::OnEnable() {
  // Null when no system is current; the collider then stays out of the simulation, and the other
  // methods check for that.
  system_ = PhysicsSystem::Current();
  if (system_) system_->Register(*this);
}

void Collider::OnDisable() {
  if (!system_) return;
  // Disabling clears `enabled` and deactivating clears the activity first; during destruction both stay.
  bool destroying = enabled() && gameObject().activeInHierarchy();
  system_->Unregister(*this, destroying ? PhysicsSystem::Leave::Now : PhysicsSystem::Leave::Deferred);
}

void Collider::OnDestroy() {
  if (system_) system_->Forget(*this, PhysicsSystem::Leave::Now);
}

Rigidbody* Collider::attachedRigidbody() const {
  // The cached owner holds only while the collider is registered, built and not waiting for a
  // rebuild. Otherwise the hierarchy is searched as it is now.
  if (slot_ >= 0 && !dirty_ && !failed_) return owner_;
  for (const Transform* t = &transform(); t; t = t->parent()) {
    const GameObject& go = t->gameObject();
    // Inactive objects and disabled bodies are passed over, not treated as the end of the search,
    // so a body further up can still own this collider.
    if (!go.activeInHierarchy()) continue;
    for (Component* c : go.components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c); rb && rb->enabled()) return rb;
  }
  return nullptr;
}

Bounds Collider::bounds() const {
  std::vector<Vector3> points;
  ShapeDesc d;
  const Transform& t = transform();
  // Fields that cannot be built give an empty box at the object's position.
  if (!Describe(d, t.lossyScale(), points)) return Bounds(t.position(), {});
  Quaternion q = t.rotation() * d.rotation;
  // The centre is in the object's frame and already scaled, so it is turned by the transform
  // alone; the shape's own rotation applies only around that centre.
  Vector3 c = t.position() + t.rotation() * d.center;
  switch (d.type) {
    // RotatedExtents gives half-extents while Bounds takes the full size, hence the doubling.
    case ShapeType::Box: return Bounds(c, RotatedExtents(q, Abs(d.size) * 0.5f) * 2.f);
    case ShapeType::Sphere: return Bounds(c, Vector3::one() * (2.f * std::fabs(d.radius)));
    case ShapeType::Capsule: {
      float r, h;
      CapsuleParts(d, r, h);
      // The box of the inner segment, grown by the radius on all sides. Upright with r = 0.5 and h
      // = 0.5, that is (0.5, 1, 0.5), doubled to a size of (1, 2, 1).
      Vector3 axis = Abs(q * AxisVector(d.axis)) * h;
      return Bounds(c, (axis + Vector3::one() * r) * 2.f);
    }
    case ShapeType::ConvexHull: {
      // Starts at a real point, because an empty box elsewhere would be stretched to include its
      // own position. A Describe that returns a hull must therefore supply at least one point.
      Bounds b(c + q * points[0], {});
      for (Vector3 p : points) b.Encapsulate(c + q * p);
      return b;
    }
  }
  return Bounds(c, {});
}

// Takes the position into the shape's frame, finds the nearest point there and places it back in
// the world. Fields that cannot be built give the position back unchanged.
Vector3 Collider::ClosestPoint(Vector3 position) const {
  std::vector<Vector3> points;
  ShapeDesc d;
  const Transform& t = transform();
  if (!Describe(d, t.lossyScale(), points)) return position;
  Quaternion q = t.rotation() * d.rotation;
  Vector3 c = t.position() + t.rotation() * d.center;
  Vector3 local = Quaternion::Inverse(q) * (position - c);
  switch (d.type) {
    case ShapeType::Box: {
      Vector3 h = Abs(d.size) * 0.5f;
      // A point inside clamps to itself, so a box needs no inside test. The absolute half-extents
      // keep each lower limit at or below its upper one, as std::clamp requires.
      Vector3 p{std::clamp(local.x, -h.x, h.x), std::clamp(local.y, -h.y, h.y), std::clamp(local.z, -h.z, h.z)};
      return c + q * p;
    }
    case ShapeType::Sphere: {
      float r = std::fabs(d.radius), m = local.magnitude();
      // Past the first test m is greater than r and so not zero, which makes the division valid.
      // With r = 0.5 and m = 2 the offset shrinks to a quarter.
      return m <= r ? position : c + q * (local * (r / m));
    }
    case ShapeType::Capsule: {
      float r, h;
      CapsuleParts(d, r, h);
      Vector3 axis = AxisVector(d.axis);
      // The nearest point on the inner segment; from there the capsule behaves like a sphere
      // around that point.
      Vector3 onSegment = axis * std::clamp(Vector3::Dot(local, axis), -h, h);
      Vector3 away = local - onSegment;
      float m = away.magnitude();
      return m <= r ? position : c + q * (onSegment + away * (r / m));
    }
    case ShapeType::ConvexHull: {
      Vector3 closest = position;
      // The exact answer comes from the simulated hull, which may be out of date while `dirty_` is
      // set.
      if (system_ && system_->physics().IsValid(shape_) && !dirty_ && system_->physics().ClosestPoint(shape_, position, closest))
        return closest;
      Bounds b = bounds();  // not simulated yet: the box around it will do
      Vector3 mn = b.min(), mx = b.max();
      return {std::clamp(position.x, mn.x, mx.x), std::clamp(position.y, mn.y, mx.y), std::clamp(position.z, mn.z, mx.z)};
    }
  }
  return position;
}

// ---------------------------------------------------------------------------------------------------------

bool Collider::FieldsFinite(std::initializer_list<float> values) const {
  for (float v : values)
    if (!std::isfinite(v)) {
      // Returns at the first bad value, so one call logs one error however many fields are bad.
      Log::Error(Str(TypeName(), " on '", gameObject().name(), "': its size and centre must be finite numbers"));
      return false;
    }
  return true;
}

bool BoxCollider::Describe(ShapeDesc& out, Vector3 scale, std::vector<Vector3>&) const {
  if (!FieldsFinite({center.x, center.y, center.z, size.x, size.y, size.z})) return false;
  // A negative scale mirrors the centre but must not make the size negative: size 1 and centre 1
  // at scale -2 become size 2 and centre -2.
  out = ShapeDesc::Box(Abs(Vector3::Scale(size, scale)), Vector3::Scale(center, scale));
  return true;
}

bool BoxCollider::FieldsChanged(bool keep) {
  // Compared before recording, so a call with `keep` still reports the change it records.
  bool changed = FieldDiffers(center, builtCenter_) || FieldDiffers(size, builtSize_);
  if (keep) builtCenter_ = center, builtSize_ = size;
  return changed;
}

bool SphereCollider::Describe(ShapeDesc& out, Vector3 scale, std::vector<Vector3>&) const {
  if (!FieldsFinite({center.x, center.y, center.z, radius})) return false;
  // A sphere cannot stretch, so the largest axis scale wins: radius 0.5 at scale (1, 3, 2) becomes
  // 1.5.
  out = ShapeDesc::Sphere(std::fabs(radius) * MaxAbs(scale), Vector3::Scale(center, scale));
  return true;
}

bool SphereCollider::FieldsChanged(bool keep) {
  bool changed = FieldDiffers(center, builtCenter_) || FieldDiffers(radius, builtRadius_);
  if (keep) builtCenter_ = center, builtRadius_ = radius;
  return changed;
}

bool CapsuleCollider::Describe(ShapeDesc& out, Vector3 scale, std::vector<Vector3>&) const {
  if (!FieldsFinite({center.x, center.y, center.z, radius, height})) return false;
  // Must come before `scale[direction]` below, which would read out of range.
  if (direction < 0 || direction > 2) {
    Log::Error(Str("CapsuleCollider on '", gameObject().name(), "': direction must be 0, 1 or 2, got ", direction));
    return false;
  }
  // The radius follows the larger scale of the two axes across the capsule. Along y, radius 0.5
  // and height 2 at scale (2, 1, 3) give r = 1.5, and the height is then raised from 2 to 3.
  float across = direction == 0 ? MaxAbs(scale.y, scale.z) : direction == 1 ? MaxAbs(scale.x, scale.z) : MaxAbs(scale.x, scale.y);
  float r = std::fabs(radius) * across;
  // Never shorter than its two caps.
  float h = std::max(std::fabs(height * scale[direction]), 2.f * r);
  out = ShapeDesc::Capsule(r, h, direction, Vector3::Scale(center, scale));
  return true;
}

bool CapsuleCollider::FieldsChanged(bool keep) {
  bool changed = FieldDiffers(center, builtCenter_) || FieldDiffers(radius, builtRadius_) ||
                 FieldDiffers(height, builtHeight_) || direction != builtDirection_;
  if (keep) builtCenter_ = center, builtRadius_ = radius, builtHeight_ = height, builtDirection_ = direction;
  return changed;
}

}  // namespace ih
