#pragma once
// Plain records exchanged with PhysicsWorld. No Bullet types leak past this layer.
#include <cstdint>
#include <span>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace ih {

// Handles carry a generation so a stale one is refused instead of touching a reused slot.
template <typename Tag>
struct PhysicsHandle {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0: never valid
  constexpr bool valid() const { return generation != 0; }
  constexpr explicit operator bool() const { return valid(); }
  constexpr bool operator==(const PhysicsHandle&) const = default;
};
using BodyHandle = PhysicsHandle<struct BodyTag>;
using ShapeHandle = PhysicsHandle<struct ShapeTag>;
using JointHandle = PhysicsHandle<struct JointTag>;

inline constexpr int kPhysicsLayerCount = 32;
inline constexpr uint32_t kAllLayers = 0xffffffffu;

struct Pose {
  Vector3 position;
  Quaternion rotation;
};

// Static: a collider without a rigid body. Kinematic: moved by game code, pushes dynamic bodies.
enum class BodyType : uint8_t { Static, Dynamic, Kinematic };

enum class ForceMode : uint8_t { Force, Acceleration, Impulse, VelocityChange };

// Bit values follow the common engine convention so the glue can pass them through. A flags enum:
// combine with |, test with HasFlag or `(c & flag) != RigidbodyConstraints::None`.
enum class RigidbodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 1u << 1,
  FreezePositionY = 1u << 2,
  FreezePositionZ = 1u << 3,
  FreezeRotationX = 1u << 4,
  FreezeRotationY = 1u << 5,
  FreezeRotationZ = 1u << 6,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return RigidbodyConstraints(uint32_t(a) | uint32_t(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return RigidbodyConstraints(uint32_t(a) & uint32_t(b));
}
constexpr RigidbodyConstraints operator^(RigidbodyConstraints a, RigidbodyConstraints b) {
  return RigidbodyConstraints(uint32_t(a) ^ uint32_t(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return RigidbodyConstraints(~uint32_t(a) & uint32_t(RigidbodyConstraints::FreezeAll));
}
constexpr RigidbodyConstraints& operator|=(RigidbodyConstraints& a, RigidbodyConstraints b) { return a = a | b; }
constexpr RigidbodyConstraints& operator&=(RigidbodyConstraints& a, RigidbodyConstraints b) { return a = a & b; }
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return flag != RigidbodyConstraints::None && (set & flag) == flag;
}

struct BodyDesc {
  BodyType type = BodyType::Dynamic;
  Pose pose;
  float mass = 1.f;
  float drag = 0.f;  // v *= 1 / (1 + drag * dt) per step
  float angularDrag = 0.05f;
  bool useGravity = true;
  RigidbodyConstraints constraints = RigidbodyConstraints::None;  // world axes
  int layer = 0;
  void* user = nullptr;
};

enum class ShapeType : uint8_t { Box, Sphere, Capsule, ConvexHull };

// One child of a body's compound. `center`/`rotation` place it in body space (relative to the body's
// pose origin); dimensions are final, already scaled.
struct ShapeDesc {
  ShapeType type = ShapeType::Box;
  Vector3 center;
  Quaternion rotation;
  Vector3 size{1, 1, 1};            // box
  float radius = 0.5f;              // sphere, capsule
  float height = 2.f;               // capsule, end to end including the caps
  int axis = 1;                     // capsule: 0 x, 1 y, 2 z
  std::span<const Vector3> points;  // convex hull, in the shape's own frame; copied
  void* user = nullptr;
  bool isTrigger = false;

  static ShapeDesc Box(Vector3 size, Vector3 center = {}) {
    ShapeDesc d;
    d.type = ShapeType::Box;
    d.size = size;
    d.center = center;
    return d;
  }
  static ShapeDesc Sphere(float radius, Vector3 center = {}) {
    ShapeDesc d;
    d.type = ShapeType::Sphere;
    d.radius = radius;
    d.center = center;
    return d;
  }
  static ShapeDesc Capsule(float radius, float height, int axis = 1, Vector3 center = {}) {
    ShapeDesc d;
    d.type = ShapeType::Capsule;
    d.radius = radius;
    d.height = height;
    d.axis = axis;
    d.center = center;
    return d;
  }
  static ShapeDesc Hull(std::span<const Vector3> points, Vector3 center = {}) {
    ShapeDesc d;
    d.type = ShapeType::ConvexHull;
    d.points = points;
    d.center = center;
    return d;
  }
};

// Twist about `axis`, swing1 about `swingAxis`, swing2 about their cross product. Body space of the
// owning body; angles in degrees.
struct CharacterJointDesc {
  Vector3 anchor;
  Vector3 axis{1, 0, 0};
  Vector3 swingAxis{0, 1, 0};
  float lowTwistLimit = -20.f;
  float highTwistLimit = 70.f;
  float swing1Limit = 40.f;
  float swing2Limit = 40.f;
};

// A ray or sweep hit on one shape.
struct ShapeHit {
  Vector3 point;
  Vector3 normal;
  float distance = 0.f;
  BodyHandle body;
  ShapeHandle shape;
  void* user = nullptr;  // the shape's user
};

enum class TriggerEventKind : uint8_t { Enter, Stay, Exit };

// `trigger` is a trigger shape; when both are triggers, the one added first.
struct TriggerEvent {
  TriggerEventKind kind = TriggerEventKind::Enter;
  void* trigger = nullptr;
  void* other = nullptr;
  ShapeHandle triggerShape, otherShape;
  BodyHandle triggerBody, otherBody;
};

// Two solid shapes began touching. relativeVelocity = vA - vB at the point, before the solver reacts;
// normal points from B towards A, so an approach has Dot(relativeVelocity, normal) < 0.
struct CollisionEvent {
  void* userA = nullptr;
  void* userB = nullptr;
  ShapeHandle shapeA, shapeB;
  BodyHandle bodyA, bodyB;
  Vector3 relativeVelocity;
  Vector3 point;
  Vector3 normal;
};

}  // namespace ih
