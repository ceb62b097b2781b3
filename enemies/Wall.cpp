/*
 * Ties a wall piece's life to its Health and to the headquarters' wall list, which Start joins.
 * Hits arrive through the callback that health() installs. One the wall survives calls Impact; a
 * lethal one runs Die, which leaves the list, plays the explosion and destroys the object.
 */
#include "enemies/Wall.h"

#include <algorithm>

#include "enemies/HQ.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/Lazy.h"
#include "game/ParticleManager.h"
#include "vehicle/Health.h"

namespace ih {

IH_COMPONENT(Wall, Warrior) { t.Method("SetHealth", &Wall::SetHealth); }

Health* Wall::health() {
  // A failed lookup is not remembered, so a Health added later is still found and hooked up.
  if (!mHealth) {
    if (Health* h = GetComponent<Health>()) {
      mHealth = h;
      h->Init([this](Vector3 v, bool dead) { HealthListener(v, dead); });
    }
  }
  return mHealth.get();
}

void Wall::SetHealth(float _value) {
  if (Health* h = health()) {
    h->fullEnergy = _value;
    h->currentEnergy = _value;
  }
}

void Wall::Start() {
  if (Lazy::hq) Lazy::hq->walls.emplace_back(&transform());
}

void Wall::HealthListener(Vector3 _hitVelocity, bool _dead) {
  if (_dead)
    Die(_hitVelocity);
  else
    Impact();
}

void Wall::Die(Vector3 _velocity) {
  (void)_velocity;
  if (dead_) return;
  dead_ = true;
  if (Lazy::hq) {
    std::vector<Ref<Transform>>& list = Lazy::hq->walls;
    Transform* self = &transform();
    std::erase_if(list, [self](const Ref<Transform>& t) { return t.get() == self; });
  }
  ParticleManager::Play(ParticleType::BigExplosion, transform().position(), 0.f);
  SelfDestroy();
}

void Wall::SelfDestroy() { Destroy(&gameObject()); }

}  // namespace ih
