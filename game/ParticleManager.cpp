/*
 * Spawns effects by copying templates under the node of the scene's registry. The static calls
 * find the registry through Instance, which Awake sets, and pass the work to its member methods; a
 * missing registry or template is logged and gives null. Play also starts the effect's sound,
 * which the member method PlayParticle does not.
 */
#include "game/ParticleManager.h"

#include "enemies/HitToGround.h"
#include "engine/core/Log.h"
#include "engine/reflect/Instantiate.h"
#include "game/GameSounds.h"

namespace ih {

IH_ENUM(ParticleType, {{"BloodExplosion", 0}, {"SmallExplosion", 1}, {"MediumExplosion", 2}, {"BigExplosion", 3}});

IH_COMPONENT(ParticleManager, Behaviour) {
  t.Field("hitToGroundTemplate", &ParticleManager::hitToGroundTemplate);
  t.Field("particleTemplates", &ParticleManager::particleTemplates);
}

// The registry that wakes last takes over; an earlier one is no longer reached by the static
// calls.
void ParticleManager::Awake() { Instance = this; }

namespace {

// The sound of each effect. Bullet puffs are silent here: the round's hit is heard instead.
void PlaySoundOf(ParticleType type, Vector3 at) {
  switch (type) {
    case ParticleType::BloodExplosion:
      // The soldier hit is reused at a lower pitch; with its 0.12 jitter the result lies between
      // about 0.70 and 0.90.
      GameSounds::Play(GameSound::HitSoldier, at, 0.8f);
      break;
    case ParticleType::MediumExplosion:
      GameSounds::Play(GameSound::BlastSmall, at);
      break;
    case ParticleType::BigExplosion:
      GameSounds::Play(GameSound::BlastBig, at);
      break;
    default:
      break;
  }
}

}  // namespace

GameObject* ParticleManager::Play(ParticleType _particleType, Vector3 _pos, float _duration) {
  // The sound comes before the registry check, so it is requested even when no effect can be
  // shown.
  PlaySoundOf(_particleType, _pos);
  if (!Instance) {
    Log::Error(Str("ParticleManager: no registry in the scene to play effect ", static_cast<int>(_particleType)));
    return nullptr;
  }
  return Instance->PlayParticle(_particleType, _pos, _duration);
}

HitToGround* ParticleManager::HitToGround(Vector3 _pos, float _damage) {
  if (!Instance) {
    Log::Error("ParticleManager: no registry in the scene for the ground slam");
    return nullptr;
  }
  return Instance->HitToGroundClass(_pos, _damage);
}

GameObject* ParticleManager::PlayParticle(ParticleType _id, Vector3 _pos, float _duration) {
  int index = static_cast<int>(_id);
  // Covers a value outside the list, a list shorter than the enum and an entry left empty.
  if (index < 0 || index >= static_cast<int>(particleTemplates.size()) || !particleTemplates[size_t(index)]) {
    Log::Error(Str(gameObject().name(), ": ParticleManager.particleTemplates has no template at index ", index));
    return nullptr;
  }
  GameObject* copy = Instantiate(*particleTemplates[size_t(index)], _pos, Quaternion::identity(), &transform());
  if (_duration > 0.f) Destroy(copy, _duration);
  return copy;
}

// The type needs its ih:: prefix because inside this class the plain name means the static method
// HitToGround.
ih::HitToGround* ParticleManager::HitToGroundClass(Vector3 _pos, float _damage) {
  if (!hitToGroundTemplate) {
    Log::Error(Str(gameObject().name(), ": ParticleManager.hitToGroundTemplate is not set"));
    return nullptr;
  }
  ih::HitToGround* slam = Instantiate(*hitToGroundTemplate, _pos, Quaternion::identity(), &transform());
  // The copy gets its damage here, after it has been created from the template.
  slam->Init(_damage);
  return slam;
}

}  // namespace ih
