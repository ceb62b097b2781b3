/*
 * Lends out pick-ups by kind and takes them back, reusing returned items before making new ones.
 * The static calls forward to the spawner that Awake stored in Instance; Find picks the
 * definition, whose Get and KillPoolObject move items out of and into its pool. Items hang under
 * the spawner's transform until Collect moves them to the vehicle, and the magnet relies on this
 * by searching that tree. Completed pick-ups are tallied and logged once.
 */
#include "enemies/CollectableSpawner.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/Instantiate.h"
#include "game/Lazy.h"
#include "vehicle/Vehicle.h"

namespace ih {

using CollectableDefinition = CollectableSpawner::CollectableDefinition;

IH_RECORD(CollectableDefinition) {
  t.Field("type", &CollectableDefinition::type);
  t.Field("collectableTemplate", &CollectableDefinition::collectableTemplate);
  t.Field("poolDefaultCapacity", &CollectableDefinition::poolDefaultCapacity);
  t.Field("poolMaxSize", &CollectableDefinition::poolMaxSize);
}

IH_COMPONENT(CollectableSpawner, Behaviour) { t.Field("definition", &CollectableSpawner::definition); }

// The parent also marks the pool as ready. Room is reserved but no objects are made, and a
// negative capacity is raised to 0 because the cast would turn it into a huge size.
void CollectableDefinition::Init(Transform* _parent) {
  initalizedParent = _parent;
  pool.clear();
  pool.reserve(static_cast<size_t>(std::max(poolDefaultCapacity, 0)));
}

Collectable* CollectableDefinition::Get() {
  while (!pool.empty()) {
    Ref<Collectable> c = std::move(pool.back());
    pool.pop_back();
    if (!c) continue;  // destroyed while pooled
    c->gameObject().SetActive(true);
    return c.get();
  }
  if (!collectableTemplate) return nullptr;
  Collectable* made = Instantiate(*collectableTemplate, initalizedParent.get());
  made->gameObject().SetActive(true);
  return made;
}

void CollectableDefinition::KillPoolObject(Collectable* _collectable) {
  if (!_collectable) return;
  // A collected item still hangs under the vehicle, so it is brought back to the spawner before
  // being stored.
  _collectable->transform().SetParent(initalizedParent.get(), true);
  // Hidden either way, so an item beyond the pool's size is gone from view at once.
  _collectable->gameObject().SetActive(false);
  // The size is tested before adding: with poolMaxSize 100, a return that finds 99 items is kept
  // and one that finds 100 is destroyed.
  if (static_cast<int>(pool.size()) >= poolMaxSize) {
    Destroy(&_collectable->gameObject());
    return;
  }
  pool.emplace_back(_collectable);
}

void CollectableSpawner::Awake() { Instance = this; }

void CollectableSpawner::Start() {
  for (CollectableDefinition& d : definition)
    if (!d.initialized()) d.Init(&transform());
}

// The first definition of a kind wins. The pointer leads into the definition vector, so it holds
// only until that vector changes.
CollectableDefinition* CollectableSpawner::Find(CollectableType type) {
  for (CollectableDefinition& d : definition)
    if (d.type == type) {
      // An enemy may die before the spawner's first frame.
      if (!d.initialized()) d.Init(&transform());
      return &d;
    }
  return nullptr;
}

Collectable* CollectableSpawner::Spawn(CollectableType _type) {
  if (!Instance) {
    Log::Error(Str("CollectableSpawner: no spawner in the scene for collectable type ", static_cast<int>(_type)));
    return nullptr;
  }
  return Instance->SpawnClass(_type);
}

void CollectableSpawner::Kill(Collectable* _collectable) {
  if (Instance) Instance->KillClass(_collectable);
}

void CollectableSpawner::CollectAllInRange(float _range) {
  if (Instance) Instance->CollectAllInRangeClass(_range);
}

Collectable* CollectableSpawner::SpawnClass(CollectableType _type) {
  CollectableDefinition* d = Find(_type);
  Collectable* c = d ? d->Get() : nullptr;
  if (!c)
    Log::Error(Str(gameObject().name(), ": CollectableSpawner.definition has no ",
                   d ? "collectableTemplate" : "entry", " for collectable type ", static_cast<int>(_type)));
  return c;
}

void CollectableSpawner::KillClass(Collectable* _collectable) {
  if (!_collectable) return;
  if (CollectableDefinition* d = Find(_collectable->collectableType))
    d->KillPoolObject(_collectable);
  else
    Destroy(&_collectable->gameObject());
}

void CollectableSpawner::Gather(Transform& node) {
  for (Transform* child : node.children()) {
    // Pooled items are inactive, so this skips them and everything beneath them.
    if (!child->gameObject().activeSelf()) continue;
    if (auto* c = child->gameObject().GetComponent<Collectable>(); c && c->isActiveAndEnabled()) inRange_.push_back(c);
    Gather(*child);
  }
}

void CollectableSpawner::CollectAllInRangeClass(float _range) {
  if (!Lazy::playerVehicle) return;
  Vector3 at = Lazy::playerVehicle->transform().position();
  // Gathered first: a collected item leaves this node for the vehicle's. Items already flying in hang
  // under the vehicle and are not among these.
  inRange_.clear();
  Gather(transform());
  // CanCollect leaves out items that are still popping out or fading, and a distance equal to
  // _range counts as outside.
  for (Collectable* c : inRange_)
    if (c->CanCollect() && Vector3::Distance(c->transform().position(), at) < _range) c->Collect();
  inRange_.clear();
}

void CollectableSpawner::CountReward(CollectableType _type) {
  int i = static_cast<int>(_type);
  // kTypeCount is 5 to cover the enum's values 0 to 4; a value outside that range is not counted.
  if (Instance && i >= 0 && i < kTypeCount) ++Instance->rewards_[i];
}

int CollectableSpawner::rewardCount(CollectableType _type) const {
  int i = static_cast<int>(_type);
  return i >= 0 && i < kTypeCount ? rewards_[i] : 0;
}

void CollectableSpawner::LogRewards() {
  // Both OnDestroy and OnApplicationQuit lead here, and the flag keeps the second call from
  // logging again.
  if (rewardsLogged_) return;
  rewardsLogged_ = true;
  Log::Info(Str("pick-ups: ", rewardCount(CollectableType::Gold), " gold, ", rewardCount(CollectableType::XP),
                " experience, ", rewardCount(CollectableType::Repair), " repair kits, ",
                rewardCount(CollectableType::Diamond), " diamonds"));
}

void CollectableSpawner::OnDestroy() { LogRewards(); }

void CollectableSpawner::OnApplicationQuit() { LogRewards(); }

}  // namespace ih
