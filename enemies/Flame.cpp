/*
 * Deals repeated damage to whatever touches the flame's trigger during a burst. Fire starts
 * BurstCR, which keeps isBurning set for the duration, and the trigger callbacks hand each
 * collider to Burn. Burn drops the carrier and same-tag objects, then limits the rest by a
 * per-object time list. Init supplies the tag and the carrier's health that those two filters
 * compare with.
 */
#include "enemies/Flame.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "vehicle/Health.h"

namespace ih {

IH_COMPONENT(Flame, Behaviour) {
  t.Field("damage", &Flame::damage);
  t.Field("duration", &Flame::duration);
  t.Field("friendlyFire", &Flame::friendlyFire);
  t.Field("flameParticle", &Flame::flameParticle);
  t.Field("ownerTag", &Flame::ownerTag);
}

void Flame::Init(const std::string& _ownerTag) {
  ownerTag = _ownerTag;
  ownerHealth = GetComponentInParent<Health>(true);
}

void Flame::Fire() {
  if (!gameObject().activeInHierarchy()) return;
  StartCoroutine(BurstCR());
}

Routine Flame::BurstCR() {
  isBurning = true;
  if (flameParticle) flameParticle->Play();
  // With a duration of 1, bursts begun at 0 and 0.6 s share one flag, so the first clears it at
  // 1.0 although the second would last until 1.6.
  co_await Wait::Seconds(duration);
  if (flameParticle) flameParticle->Stop();
  isBurning = false;
}

void Flame::OnDisable() {
  isBurning = false;
  if (flameParticle) flameParticle->Stop();
}

void Flame::Burn(Collider& other) {
  if (!isBurning) return;
  GameObject& object = other.gameObject();
  // Compares objects rather than tags, so the carrier is spared even with friendlyFire on.
  if (ownerHealth && &object == &ownerHealth->gameObject()) return;
  if (!friendlyFire && object.tag() == ownerTag) return;
  const float now = Time::timeSinceLevelLoad();
  const uint64_t id = object.GetInstanceID();
  std::pair<uint64_t, float>* entry = nullptr;
  for (size_t i = 0; i < burningObjects.size();) {
    if (burningObjects[i].first == id) {
      // The pointer stays valid during the loop: later removals touch only higher positions, and
      // pop_back does not reallocate. Matching the id before testing for expiry also keeps an old
      // entry for reuse.
      entry = &burningObjects[i];
      ++i;
    } else if (burningObjects[i].second <= now) {
      // Expired: forget it, so the list only holds what burnt in the last tenth of a second.
      burningObjects[i] = burningObjects.back();
      // The index does not advance here, because the former last entry now sits at this position
      // and still needs checking.
      burningObjects.pop_back();
    } else {
      ++i;
    }
  }
  // An object burnt at 2.00 is stored with 2.10: a contact at 2.04 stops here, one at 2.12 burns
  // again. Several colliders on one object share the entry.
  if (entry && entry->second > now) return;
  Health* health = object.GetComponent<Health>();
  if (!health) return;
  if (entry)
    entry->second = now + kBurnInterval;
  else
    burningObjects.emplace_back(id, now + kBurnInterval);
  health->Hit(Vector3::zero(), damage);
}

}  // namespace ih
