#pragma once
// Joints hold the Rigidbody on their own object to a connected body. The connected anchor is taken from
// where the two bodies are when they get connected. Without a connected body a joint holds nothing.
#include "engine/core/Object.h"
#include "engine/math/Mathf.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/core/Component.h"

namespace ih {

class PhysicsSystem;
class Rigidbody;

class Joint : public Behaviour {
 public:
  ~Joint() override;

  Vector3 anchor;                       // in the own body's space
  float breakForce = Mathf::Infinity;  // past this the joint breaks and its component is destroyed

  Rigidbody* connectedBody() const { return connectedBody_.get(); }
  // Takes effect at once: clearing it lets the own body fall free.
  void set_connectedBody(Rigidbody* body);
  // Broke under breakForce this step; the component goes at the end of the frame.
  bool broken() const { return broken_; }
  JointHandle handle() const { return joint_; }

  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

  struct Reflect;

 protected:
  Joint() = default;
  virtual CharacterJointDesc Describe() const = 0;

 private:
  friend class PhysicsSystem;
  Ref<Rigidbody> connectedBody_;
  PhysicsSystem* system_ = nullptr;
  int32_t slot_ = -1;
  JointHandle joint_;
  BodyHandle builtBody_, builtConnected_;
  CharacterJointDesc builtDesc_;
  float builtBreakForce_ = Mathf::Infinity;
  bool broken_ = false;
  bool warnedNoBody_ = false;
};

// Twist about `axis`, swing1 about `swingAxis`, swing2 about their cross product; limits in degrees.
class CharacterJoint final : public Joint {
 public:
  Vector3 axis{1, 0, 0};
  Vector3 swingAxis{0, 1, 0};
  float lowTwistLimit = -20.f;
  float highTwistLimit = 70.f;
  float swing1Limit = 40.f;
  float swing2Limit = 40.f;

 protected:
  CharacterJointDesc Describe() const override;
};

// Holds the two bodies in the pose they had when connected.
class FixedJoint final : public Joint {
 protected:
  CharacterJointDesc Describe() const override;
};

}  // namespace ih
