#pragma once
// The level's effect registry: explosions, blood bursts and the ground slam of a landing vehicle are
// all played through it by kind and position. It sits with the level code that every game folder stands
// on, so the car, its equipment and the enemies reach it alike.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Vector.h"

namespace ih {

class HitToGround;

// The value is also the index into the registry's template list.
enum class ParticleType : int {
  BloodExplosion = 0,
  SmallExplosion = 1,
  MediumExplosion = 2,
  BigExplosion = 3,
};

class ParticleManager : public Behaviour {
 public:
  static inline Ref<ParticleManager> Instance;  // the registry of the current scene

  Ref<ih::HitToGround> hitToGroundTemplate;
  std::vector<Ref<GameObject>> particleTemplates;  // one per ParticleType, in value order

  void Awake() override;

  // A copy of the effect under the registry's node, unrotated; with `_duration` > 0 it goes after that
  // many seconds, otherwise it removes itself. Null (with an error) without a registry or a template.
  static GameObject* Play(ParticleType _particleType, Vector3 _pos, float _duration = 0.f);
  // The slam of a landing vehicle, which damages the rigid bodies around `_pos`.
  static ih::HitToGround* HitToGround(Vector3 _pos, float _damage);

  GameObject* PlayParticle(ParticleType _id, Vector3 _pos, float _duration);
  ih::HitToGround* HitToGroundClass(Vector3 _pos, float _damage);
};

}  // namespace ih
