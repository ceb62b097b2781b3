// Registration of the physics components and records, so templates and scenes can describe them.
#include "engine/reflect/Json.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

namespace {
// Read scans this table from the top, both to match a name and to list the accepted ones in its
// error. The combined names are entries of their own, so a list may mix them with single axes;
// bits that overlap are simply or-ed together.
constexpr std::pair<const char*, RigidbodyConstraints> kConstraintNames[] = {
    {"None", RigidbodyConstraints::None},
    {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
    {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
    {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
    {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
    {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
    {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
    {"FreezePosition", RigidbodyConstraints::FreezePosition},
    {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
    {"FreezeAll", RigidbodyConstraints::FreezeAll},
};
}  // namespace

// Flags: a name, a list of names, or the number.
template <>
struct ValueTraits<RigidbodyConstraints> {
  static ValueKind Kind() { return ValueKind::Enum; }
  static std::string Name() { return "RigidbodyConstraints"; }
  // The checks here rely on Fail not returning: the lambda below has no value to give once a name
  // is refused. A number with a fraction is not an integer to the JSON library, so it falls
  // through to the last error.
  static void Read(const Json& j, void* dst, ReadContext& ctx) {
    auto& out = *static_cast<RigidbodyConstraints*>(dst);
    if (j.is_number_integer()) {
      auto v = j.get<int64_t>();
      // The test is made on 64 bits, before the value is narrowed, so 4294967296 is refused rather
      // than cut down to 0.
      if (v < 0 || (uint64_t(v) & ~uint64_t(RigidbodyConstraints::FreezeAll)) != 0)
        ctx.Fail("RigidbodyConstraints " + j.dump() + " has bits that are no constraint");
      out = RigidbodyConstraints(uint32_t(v));
      return;
    }
    auto one = [&](const Json& name) {
      if (!name.is_string()) ctx.Fail("expected a name of RigidbodyConstraints, found " + detail::JsonTypeName(name));
      for (auto& [n, v] : kConstraintNames)
        if (name.get<std::string>() == n) return v;
      std::string names;
      for (auto& [n, v] : kConstraintNames) names += (names.empty() ? "" : ", ") + std::string(n);
      ctx.Fail("'" + name.get<std::string>() + "' is not a RigidbodyConstraints (one of " + names + ")");
    };
    if (j.is_array()) {
      // Gathered in a local first, so a bad entry halfway leaves the target as it was. An empty
      // list gives None.
      RigidbodyConstraints all = RigidbodyConstraints::None;
      for (size_t i = 0; i < j.size(); ++i) {
        ScopedPath p(ctx, i);
        all |= one(j[i]);
      }
      out = all;
      return;
    }
    if (!j.is_string()) ctx.Fail("expected a name, a list of names or a number, found " + detail::JsonTypeName(j));
    out = one(j);
  }
  // Written as the number, whatever form was read; the integer branch of Read takes it back.
  static void Write(const void* src, Json& out) { out = uint32_t(*static_cast<const RigidbodyConstraints*>(src)); }
};

// A nested struct has the access rights of its class, so it can take the pointer to connectedBody_
// and offer it to the registration below, which stands outside Joint.
struct Joint::Reflect {
  static constexpr auto connectedBody = &Joint::connectedBody_;
};

// The names are paired with plain integers, not enumerators, so a change to the enum's values has
// to be repeated here.
IH_ENUM(RigidbodyInterpolation, {{"None", 0}, {"Interpolate", 1}, {"Extrapolate", 2}});
IH_ENUM(ForceMode, {{"Force", 0}, {"Acceleration", 1}, {"Impulse", 2}, {"VelocityChange", 3}});

// No ranges are given here. A mass of 0 is dealt with when the body is registered or synced, where
// Checked logs it and puts a fallback in its place.
IH_COMPONENT(Rigidbody, Behaviour) {
  t.Field("mass", &Rigidbody::mass);
  t.Field("drag", &Rigidbody::drag);
  t.Field("angularDrag", &Rigidbody::angularDrag);
  t.Field("useGravity", &Rigidbody::useGravity);
  t.Field("isKinematic", &Rigidbody::isKinematic);
  t.Field("interpolation", &Rigidbody::interpolation);
  t.Field("constraints", &Rigidbody::constraints);
  t.Field("detectCollisions", &Rigidbody::detectCollisions);
}

IH_COMPONENT(Collider, Behaviour) { t.Field("isTrigger", &Collider::isTrigger); }

IH_COMPONENT(BoxCollider, Collider) {
  t.Field("center", &BoxCollider::center);
  t.Field("size", &BoxCollider::size);
}

IH_COMPONENT(SphereCollider, Collider) {
  t.Field("center", &SphereCollider::center);
  t.Field("radius", &SphereCollider::radius);
}

IH_COMPONENT(CapsuleCollider, Collider) {
  t.Field("center", &CapsuleCollider::center);
  t.Field("radius", &CapsuleCollider::radius);
  t.Field("height", &CapsuleCollider::height);
  t.Field("direction", &CapsuleCollider::direction);
}

IH_COMPONENT(MeshCollider, Collider) {
  t.Field("convex", &MeshCollider::convex);
  t.Field("meshName", &MeshCollider::meshName);
  t.Field("points", &MeshCollider::points);
}

IH_COMPONENT(Joint, Behaviour) {
  t.Field("connectedBody", Joint::Reflect::connectedBody);
  t.Field("anchor", &Joint::anchor);
  t.Field("breakForce", &Joint::breakForce);
}

IH_COMPONENT(CharacterJoint, Joint) {
  t.Field("axis", &CharacterJoint::axis);
  t.Field("swingAxis", &CharacterJoint::swingAxis);
  t.Field("lowTwistLimit", &CharacterJoint::lowTwistLimit);
  t.Field("highTwistLimit", &CharacterJoint::highTwistLimit);
  t.Field("swing1Limit", &CharacterJoint::swing1Limit);
  t.Field("swing2Limit", &CharacterJoint::swing2Limit);
}

// No fields beyond those of Joint, but the type still has to be registered to be described by
// name.
IH_COMPONENT(FixedJoint, Joint) {}

IH_ASSET(PhysicsSettings, AssetRecord) {
  t.Field("layers", &PhysicsSettings::layers);
  t.Field("ignoredPairs", &PhysicsSettings::ignoredPairs);
  t.Field("gravity", &PhysicsSettings::gravity);
  t.Field("queriesHitTriggers", &PhysicsSettings::queriesHitTriggers);
}

}  // namespace ih
