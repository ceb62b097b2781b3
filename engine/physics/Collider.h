#pragma once
// Colliders: shapes on a scene object. A collider belongs to the nearest enabled Rigidbody on its object
// or an ancestor, as one shape of that body (on that body's layer); without one it is a static body of its
// own, on its object's layer. Its pose relative to the body and its object's lossy scale are baked into
// the shape. Fields are read before every physics step; changes, moves, reparenting, enabling and
// activation all reach the simulation then; queries see newly added colliders at once.
#include <initializer_list>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Bounds.h"
#include "engine/physics/PhysicsTypes.h"

namespace ih {

class PhysicsSystem;
class Rigidbody;

class Collider : public Behaviour {
 public:
  ~Collider() override;

  bool isTrigger = false;

  // The body this collider is a shape of; null for a static collider.
  Rigidbody* attachedRigidbody() const;
  // World-space box around the collider as its transform places it now.
  Bounds bounds() const;
  // The point of the collider nearest to `position`; `position` itself when inside.
  Vector3 ClosestPoint(Vector3 position) const;
  // Its shape in the world's PhysicsWorld; invalid until the next step after a change.
  ShapeHandle handle() const { return shape_; }

  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

 protected:
  Collider() = default;
  // The shape in this object's frame (origin and rotation of its transform) with `scale` (the object's
  // lossy scale) applied. Hull points go into `points`. False, with an error logged, when the fields
  // describe nothing that can be built.
  virtual bool Describe(ShapeDesc& out, Vector3 scale, std::vector<Vector3>& points) const = 0;
  // Whether the fields differ from those last built; `keep` records the current ones as built.
  virtual bool FieldsChanged(bool keep) = 0;
  virtual const char* TypeName() const = 0;
  // False, with an error naming this collider, when any value is not finite.
  bool FieldsFinite(std::initializer_list<float> values) const;

 private:
  friend class PhysicsSystem;
  PhysicsSystem* system_ = nullptr;
  int32_t slot_ = -1;          // in the system's collider list, while enabled and active
  bool dirty_ = false;         // waits for the next rebuild
  bool failed_ = false;        // its fields describe nothing; retried when they change
  Rigidbody* owner_ = nullptr;
  BodyHandle body_;            // owner's body, or its own static one
  ShapeHandle shape_;
  uint32_t seenVersion_ = 0;   // transform version the shape matches
  ShapeDesc built_;            // what the shape was built from, in body space
  Vector3 builtScale_;
  int builtLayer_ = 0;         // of its own static body
};

// For FieldsChanged: NaN equals NaN.
bool FieldDiffers(float a, float b);
bool FieldDiffers(Vector3 a, Vector3 b);

class BoxCollider final : public Collider {
 public:
  const char* TypeName() const override { return "BoxCollider"; }
  Vector3 center;
  Vector3 size{1, 1, 1};

 protected:
  bool Describe(ShapeDesc& out, Vector3 scale, std::vector<Vector3>& points) const override;
  bool FieldsChanged(bool keep) override;

 private:
  Vector3 builtCenter_, builtSize_;
};

class SphereCollider final : public Collider {
 public:
  const char* TypeName() const override { return "SphereCollider"; }
  Vector3 center;
  float radius = 0.5f;

 protected:
  bool Describe(ShapeDesc& out, Vector3 scale, std::vector<Vector3>& points) const override;
  bool FieldsChanged(bool keep) override;

 private:
  Vector3 builtCenter_;
  float builtRadius_ = 0;
};

class CapsuleCollider final : public Collider {
 public:
  const char* TypeName() const override { return "CapsuleCollider"; }
  Vector3 center;
  float radius = 0.5f;
  float height = 2.f;  // end to end, caps included
  int direction = 1;   // axis: 0 x, 1 y, 2 z

 protected:
  bool Describe(ShapeDesc& out, Vector3 scale, std::vector<Vector3>& points) const override;
  bool FieldsChanged(bool keep) override;

 private:
  Vector3 builtCenter_;
  float builtRadius_ = 0, builtHeight_ = 0;
  int builtDirection_ = 1;
};

}  // namespace ih
