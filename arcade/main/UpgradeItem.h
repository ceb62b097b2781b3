#pragma once
// One upgrade a shop sells, level by level. Its level is saved; its effect is a public method of a
// marked component (ActorManager's ChangeActorCount, say) called with the new level whenever the level
// changes and again at every start, so effects need no saving of their own.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Sprite.h"

namespace ih {

class Upgrader;
struct UpgradeItem;

// How a row shows an upgrade: buyable for money, free, or fully upgraded.
enum class ObjectStates { NORMAL = 0, FREE = 1, MAX = 2 };

// Buying level n + 1 (entry n of an upgrade's infos).
struct UpgradeItemInfo {
  std::string infoTitle;
  Ref<Sprite> icon;    // shown instead of the upgrade's own icon when set
  int price = 0;       // 0: free
  int rewardPrice = 0;  // the second buy button's price; -1 hides it
};

// The effect: `method` (one int argument, the level) of every `type` component that carries the
// configurable mark, on objects matching `sceneObjectName`.
struct MethodItemConfig {
  std::string sceneObjectName;  // empty: every object; with "/": the object at that scene path; else the name
  std::string type;
  std::string method;

  bool checkSceneObject(const GameObject& object) const;
  // Over the behaviours below `shopRoot` with `onlyInShop`, else over the whole scene; inactive ones too.
  // Returns how many were called.
  int Execute(GameObject* shopRoot, const UpgradeItem& upgradeItem, bool onlyInShop) const;
};

struct UpgradeItem {
  std::string id;
  std::string title;
  Ref<Sprite> icon;
  std::vector<UpgradeItemInfo> infos;
  // Level and effect belong to this shop only; without it every shop and scene shares the level by `id`.
  bool onlyInShop = false;
  MethodItemConfig methodConfig;
  std::string storageKey;
  Ref<Upgrader> ownerUpgrader;  // told by the upgrader as it wakes up

  virtual ~UpgradeItem() = default;
  virtual void SetStorageKey(Upgrader* _ownerUpgrader);
  // Saved under storageKey + "_upgrade_level"; 0 on a fresh install.
  virtual int currentLevel() const;
  // Saves, and above 0 applies the effect with the new level.
  virtual void set_currentLevel(int value);
  // What buying the next level gives; null once fully upgraded.
  virtual const UpgradeItemInfo* info() const;

  // The key of the saved level. Before the upgrader has keyed its upgrades (the end of its first frame) it
  // is worked out from the upgrader the upgrade belongs to, so an early reader finds the saved level too.
  std::string levelKey() const;

 private:
  // With `onlyInShop`: the shop's key, "_", the upgrader's name, "_", `id`; else `id` alone.
  std::string KeyFor(const Upgrader* upgrader, bool warn) const;
  void ApplyEffect() const;
  mutable bool negativeReported_ = false;
};

}  // namespace ih
