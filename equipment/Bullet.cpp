/*
 * Launches a projectile, moves it each physics step and ends it once, by a hit, by its timer or by
 * passing its range. Init must come first, while the bullet still hangs under its shooter, because
 * the owner is looked up among its parents before it detaches. From then on FixedUpdate moves it
 * and OnTriggerEnter applies the hit rules. Both endings set `spent_`, which stops movement and
 * hits until the object is really destroyed.
 */
#include "equipment/Bullet.h"

#include "enemies/EnemyBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Instantiate.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "equipment/ExplosionEffect.h"
#include "game/GameSounds.h"
#include "vehicle/Health.h"
#include "vehicle/Warrior.h"

namespace ih {

IH_COMPONENT(Bullet, Behaviour) {
  t.Field("explosionEffectTemplate", &Bullet::explosionEffectTemplate);
  t.Field("explodeDamage", &Bullet::explodeDamage);
  t.Field("explosionParticleType", &Bullet::explosionParticleType);
  t.Field("damage", &Bullet::damage);
  t.Field("speed", &Bullet::speed);
  t.Field("incrementSpeed", &Bullet::incrementSpeed);
  t.Field("friendlyFire", &Bullet::friendlyFire);
  t.Field("ownerTag", &Bullet::ownerTag);
  t.Method("Explode", &Bullet::Explode);
}

namespace {

// The first particle system below the bullet's own object: its trail.
ParticleSystem* Trail(Transform& root) {
  for (Transform* child : root.children())
    if (ParticleSystem* p = child->gameObject().GetComponentInChildren<ParticleSystem>()) return p;
  return nullptr;
}

// Such enemies are flown through: no damage, no explosion.
bool Inert(const EnemyBase& e) { return e.state == EnemyState::None || e.state == EnemyState::Dead; }

}  // namespace

void Bullet::TakeOwner(const std::string& _ownerTag) {
  ownerTag = _ownerTag;
  // Needs the parent chain, so it has to run before Detach.
  ownerWarrior = GetComponentInParent<Warrior>();
  rBody = GetComponent<Rigidbody>();
  if (!rBody)
    Log::Error(Str("bullet '", gameObject().name(), "' has no Rigidbody: it flies, but only hits other bodies"));
}

void Bullet::Detach() {
  transform().SetParent(nullptr, true);
  startPosition = transform().position();
}

void Bullet::Init(Vector3 _startVelocity, float _range, const std::string& _ownerTag) {
  range = _range;
  TakeOwner(_ownerTag);
  // Only the size of the shooter's velocity counts, not its direction: {3, 0, 4} adds 5, so a
  // speed of 30 becomes 35.
  speed = _startVelocity.magnitude() + speed;
  Detach();
  StartCoroutine(ExplodeAfterCR(kExplodeAfter));
}

Routine Bullet::ExplodeAfterCR(float seconds) {
  co_await Wait::Seconds(seconds);
  Explode();
}

bool Bullet::Advance(Vector3 direction, float distance) {
  Transform& t = transform();
  Vector3 next = t.position() + direction * distance;
  if (rBody)
    rBody->MovePosition(next);
  else
    t.set_position(next);
  // Measured in a straight line from the launch point to the new position. Landing exactly on the
  // range still counts as inside.
  if (range > 0.f && Vector3::Distance(startPosition, next) > range) {
    Vanish();
    return false;
  }
  return true;
}

void Bullet::FixedUpdate() {
  if (spent_) return;
  const float dt = Time::deltaTime();
  // The step uses the speed from before the increase: at 10 with an increment of 5 and a step of
  // 0.02 s it moves 0.2, then speeds up to 10.1.
  if (!Advance(transform().forward(), speed * dt)) return;
  speed += dt * incrementSpeed;
}

void Bullet::OnTriggerEnter(Collider& other) { HandleHit(other); }

void Bullet::HandleHit(Collider& other) {
  if (spent_) return;
  GameObject& hit = other.gameObject();
  // Parts of the shooter itself are passed through, even with friendly fire on. Without an owner
  // this test is skipped.
  if (ownerWarrior && hit.GetComponentInParent<Warrior>() == ownerWarrior.get()) return;
  if (hit.CompareTag("Bullet")) return;
  if (!friendlyFire && hit.tag() == ownerTag) return;
  // Things without Health, such as scenery, skip the damage but still set the bullet off.
  if (Health* health = hit.GetComponent<Health>()) {
    EnemyBase* enemy = hit.GetComponent<EnemyBase>();
    if (enemy && Inert(*enemy)) return;
    // The first argument is the distance covered in one step along the flight direction, so faster
    // bullets push harder.
    health->Hit(transform().forward() * (speed * Time::deltaTime()), damage);
    GameSounds::PlayHit(hit, transform().position());
  }
  Explode();
}

void Bullet::Vanish() {
  spent_ = true;
  Destroy(&gameObject());
}

void Bullet::Explode() { ExplodeWith(explodeDamage); }

void Bullet::ExplodeWith(float blastDamage) {
  // A bullet that touches two things in one step, or whose timer runs out as it hits, goes off once.
  if (spent_) return;
  // Set before the blast is created, so that nothing triggered below can start a second explosion.
  spent_ = true;
  Vector3 at = transform().position();
  if (explosionEffectTemplate) {
    GameObject* blast = Instantiate(explosionEffectTemplate->gameObject(), at, Quaternion::identity());
    if (auto* effect = blast->GetComponent<ExplosionEffect>()) effect->Init(blastDamage, ownerTag);
    Destroy(blast, kBlastSeconds);
  }
  if (ParticleSystem* trail = Trail(transform())) {
    // Destroying the bullet takes its children along; detached, the trail outlives it by
    // kTrailSeconds.
    trail->transform().SetParent(nullptr, true);
    trail->Stop();
    Destroy(&trail->gameObject(), kTrailSeconds);
  }
  ParticleManager::Play(explosionParticleType, at, 0.f);
  Destroy(&gameObject());
}

}  // namespace ih
