/*
 * Sets up a building with the build sites below it, and switches its behaviours and colliders
 * around its growth. Init records the enabled flags that SetActivities later combines with the
 * wanted state, so it has to run before Animate or GrowIn can have any effect on them. A gone
 * behaviour or collider is skipped when the flags are put back.
 */
#include "arcade/base/BuildingBase.h"

#include "arcade/base/BehaviourExtensions.h"
#include "arcade/base/ConstructorBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tween.h"

namespace ih {

IH_COMPONENT(BuildingBase, Behaviour) { t.Field("owner", &BuildingBase::owner); }

std::string BuildingBase::storageKey() const {
  // Owners come from data too; a chain that loops back would never end, so it is cut with an error.
  constexpr int kMaxDepth = 64;
  std::string key = gameObject().name();
  int depth = 0;
  // Each owner's name is put in front, so C owned by B owned by A grows from "C" to "B_C" to
  // "A_B_C".
  for (const BuildingBase* b = owner.get(); b; b = b->owner.get()) {
    if (++depth > kMaxDepth) {
      Log::Error(Str("Building '", gameObject().name(), "': its owners form a loop; the key stops at ", key));
      break;
    }
    key = b->gameObject().name() + "_" + key;
  }
  return key;
}

void BuildingBase::Init(BuildingBase* newOwner, const std::string& name, bool animate) {
  BehaviourExtensions::SetName(gameObject(), name);
  owner = newOwner;
  // Must come before RefreshConstructors, because Init fills the dependency lists that the refresh
  // checks; with empty lists every site would show.
  for (ConstructorBase* c : GetComponentsInChildren<ConstructorBase>(true)) {
    c->Init(this);
    c->available = !animate;
  }
  RefreshConstructors();
  cachedActivities.clear();
  cachedColliders.clear();
  // Gathered after the refresh and without inactive objects, so what lies under a site just hidden
  // is not remembered and SetActivities leaves its flags alone.
  for (Behaviour* b : GetComponentsInChildren<Behaviour>()) {
    if (dynamic_cast<ConstructorBase*>(b)) continue;
    if (auto* collider = dynamic_cast<Collider*>(b))
      cachedColliders.emplace_back(collider, collider->enabled());
    else
      cachedActivities.emplace_back(b, b->enabled());
  }
  if (animate) Animate();
}

void BuildingBase::Animate() { SetActivities(true); }

void BuildingBase::RefreshConstructors() {
  for (ConstructorBase* c : GetComponentsInChildren<ConstructorBase>(true)) c->Refresh();
}

void BuildingBase::SetActivities(bool state) {
  for (ConstructorBase* c : GetComponentsInChildren<ConstructorBase>(true)) c->available = true;
  for (auto& [b, was] : cachedActivities)
    if (b) b->set_enabled(was && state);
  for (auto& [c, was] : cachedColliders)
    if (c) c->set_enabled(was && state);
}

void BuildingBase::GrowIn(float seconds) {
  SetActivities(false);
  // The tween ends at scale 1, so a different local scale on the template is not kept.
  transform().set_localScale(Vector3::zero());
  // The building may be destroyed before the tween ends; the Ref lets the callback notice that.
  Ref<BuildingBase> self = this;
  Tweens::Scale(transform(), 1.f, seconds).OnComplete([self] {
    if (self) self->SetActivities(true);
  });
}

}  // namespace ih
