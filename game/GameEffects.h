#pragma once
// The level's feel effects that answer what the player does and suffers: the burst of a pick-up, the
// dust ring and jolt of a landing, sparks and a jolt when the car is hit, the fire on a wreck. Each kind
// names an effect template; the table makes a few copies of each when the level starts and replays them,
// so a busy fight makes and destroys nothing. When every copy of a kind is busy the oldest starts again.
//
//   {"type": "GameEffects", "effects": [
//      {"kind": "Landing", "effectTemplate": {"asset": "templates/effects/feel/LandingDust"}, "poolSize": 2,
//       "shake": 0.35, "shakeSeconds": 0.3}]}
//
// Effect templates are plain particle systems (children too) that do not play on awake and have no stop
// action: the table plays them. Play is silent without a table (the menu, tests that do not ask for one).
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/math/Vector.h"

namespace ih {

class ParticleSystem;

enum class EffectKind : int { PickupBurst, Landing, PlayerHit, Wreck };

struct EffectEntry {
  EffectKind kind = EffectKind::PickupBurst;
  Ref<GameObject> effectTemplate;
  int poolSize = 4;        // copies made up front, 1..32
  float shake = 0.f;       // camera jolt, world units, when played
  float shakeSeconds = 0.25f;
  float shakeRadius = 0.f; // > 0: the jolt fades out with the distance from the followed car
};

class GameEffects : public Behaviour {
 public:
  static inline Ref<GameEffects> Instance;

  std::vector<EffectEntry> effects;

  // Plays the kind's effect at `_pos`; a looping one stops emitting after `_seconds` (0: lets it run
  // to its own end). Returns the copy played, or null without a table or an entry for the kind.
  static GameObject* Play(EffectKind _kind, Vector3 _pos, float _seconds = 0.f);
  GameObject* PlayEffect(EffectKind _kind, Vector3 _pos, float _seconds);
  // Copies of the kind that are showing something now.
  int BusyCount(EffectKind _kind) const;

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct Copy {
    Ref<GameObject> object;
    std::vector<Ref<ParticleSystem>> systems;
    float stopAt = -1.f;  // game time; -1: no timed stop
  };
  struct Pool {
    size_t entry = 0;  // index into effects
    std::vector<Copy> copies;
    size_t next = 0;  // the oldest copy, played next when all are busy
  };
  Pool* PoolFor(EffectKind kind);
  const Pool* PoolFor(EffectKind kind) const;
  static bool Busy(const Copy& c);
  void ShakeFor(const EffectEntry& e, Vector3 at) const;

  std::vector<Pool> pools_;
};

}  // namespace ih
