#pragma once
// The level's pools of pick-ups, one per kind. Once a pool holds enough returned items, drops cost no
// new objects.
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "enemies/Collectable.h"

namespace ih {

class CollectableSpawner : public Behaviour {
 public:
  struct CollectableDefinition {
    CollectableType type = CollectableType::None;
    Ref<Collectable> collectableTemplate;
    int poolDefaultCapacity = 10;
    int poolMaxSize = 100;  // most inactive items kept; returns beyond it are destroyed

    void Init(Transform* _parent);
    // Activated; null (with an error) without a template.
    Collectable* Get();
    void KillPoolObject(Collectable* _collectable);
    int inactiveCount() const { return static_cast<int>(pool.size()); }
    bool initialized() const { return static_cast<bool>(initalizedParent); }

   private:
    std::vector<Ref<Collectable>> pool;  // inactive items, made on demand
    Ref<Transform> initalizedParent;
  };

  std::vector<CollectableDefinition> definition;

  void Awake() override;
  void Start() override;

  // Taken from the pool of that kind and activated; the caller then makes it appear. Null (with an
  // error) when the spawner has no pool for the kind.
  static Collectable* Spawn(CollectableType _type);
  static void Kill(Collectable* _collectable);
  // The magnet: everything on the ground within `_range` of the vehicle flies in.
  static void CollectAllInRange(float _range);

  Collectable* SpawnClass(CollectableType _type);
  void KillClass(Collectable* _collectable);
  void CollectAllInRangeClass(float _range);

  static CollectableSpawner* Current() { return Instance.get(); }

  // Pick-ups whose fly-in ended in this scene, by kind (whether or not the kind pays); written to the
  // log when the scene ends.
  static void CountReward(CollectableType _type);
  int rewardCount(CollectableType _type) const;

  void OnDestroy() override;
  void OnApplicationQuit() override;

 private:
  static constexpr int kTypeCount = 5;
  CollectableDefinition* Find(CollectableType type);
  void LogRewards();
  void Gather(Transform& node);
  static inline Ref<CollectableSpawner> Instance;
  int rewards_[kTypeCount] = {};
  bool rewardsLogged_ = false;
  std::vector<Collectable*> inRange_;  // reused by the magnet
};

}  // namespace ih
