/*
 * Stores upgrade levels in the prefs and replays their effects on scene components. SetStorageKey
 * fixes the key and applies a level saved earlier; set_currentLevel saves a new level and applies
 * it. Both go through ApplyEffect to MethodItemConfig::Execute, which reads the level back from
 * the store and calls the configured method by name.
 */
#include "arcade/main/UpgradeItem.h"

#include "arcade/main/Shop.h"
#include "arcade/base/OrvoConfigurableAttribute.h"
#include "arcade/main/Upgrader.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_ENUM(ObjectStates, {{"NORMAL", 0}, {"FREE", 1}, {"MAX", 2}});

IH_RECORD(UpgradeItemInfo) {
  t.Field("infoTitle", &UpgradeItemInfo::infoTitle);
  t.Field("icon", &UpgradeItemInfo::icon);
  t.Field("price", &UpgradeItemInfo::price).NotNegative();
  t.Field("rewardPrice", &UpgradeItemInfo::rewardPrice).Minimum(-1);  // -1: no second button
}

IH_RECORD(MethodItemConfig) {
  t.Field("sceneObjectName", &MethodItemConfig::sceneObjectName);
  t.Field("type", &MethodItemConfig::type);
  t.Field("method", &MethodItemConfig::method);
}

IH_RECORD(UpgradeItem) {
  t.Field("id", &UpgradeItem::id);
  t.Field("title", &UpgradeItem::title);
  t.Field("icon", &UpgradeItem::icon);
  t.Field("infos", &UpgradeItem::infos);
  t.Field("onlyInShop", &UpgradeItem::onlyInShop);
  t.Field("methodConfig", &UpgradeItem::methodConfig);
}

bool MethodItemConfig::checkSceneObject(const GameObject& object) const {
  if (sceneObjectName.empty()) return true;
  if (sceneObjectName.find('/') != std::string::npos && World::Current().Find(sceneObjectName) == &object)
    return true;
  // A path that leads to another object, or to none, still gets this plain name comparison.
  return object.name() == sceneObjectName;
}

int MethodItemConfig::Execute(GameObject* shopRoot, const UpgradeItem& upgradeItem, bool onlyInShop) const {
  std::vector<Behaviour*> candidates;
  if (onlyInShop) {
    // A shop-only upgrade without a shop root calls nothing rather than falling back to the whole
    // scene.
    if (!shopRoot) return 0;
    candidates = shopRoot->GetComponentsInChildren<Behaviour>(true);
  } else {
    candidates = FindObjectsOfType<Behaviour>(true);
  }
  const int level = upgradeItem.currentLevel();
  int called = 0;
  for (Behaviour* b : candidates) {
    const TypeInfo* t = TypeOfObject(b);
    // The type name must match exactly, so a component of a derived type is not called through its
    // base's name.
    if (!t || t->name != type || !OrvoConfigurableAttribute::IsDefined(t)) continue;
    if (!checkSceneObject(b->gameObject())) continue;
    if (CallIntMethod(b, method, level)) ++called;
  }
  return called;
}

std::string UpgradeItem::KeyFor(const Upgrader* upgrader, bool warn) const {
  if (!onlyInShop || !upgrader) return id;
  const Shop* shop = upgrader->ownerShop ? upgrader->ownerShop.get() : upgrader->GetComponentInParent<Shop>(true);
  // Shop key "Bakery", upgrader "Desk" and id "speed" give "Bakery_Desk_speed", to which levelKey
  // adds its suffix.
  if (shop) return shop->storageKey() + "_" + upgrader->gameObject().name() + "_" + id;
  // Still apart from other upgraders' levels, as the shop-only scope promises.
  if (warn)
    Log::Warning(Str("Upgrade '", id, "' is for its shop only, but upgrader '", upgrader->gameObject().name(),
                     "' is in no shop; its level is kept under the upgrader's name"));
  return upgrader->gameObject().name() + "_" + id;
}

void UpgradeItem::SetStorageKey(Upgrader* _ownerUpgrader) {
  ownerUpgrader = _ownerUpgrader;
  // Owner and key must both be set before the level is read, since the key selects the saved value
  // and the effect needs the owner's shop.
  storageKey = KeyFor(_ownerUpgrader, true);
  if (currentLevel() > 0) ApplyEffect();
}

std::string UpgradeItem::levelKey() const {
  return (storageKey.empty() ? KeyFor(ownerUpgrader.get(), false) : storageKey) + "_upgrade_level";
}

int UpgradeItem::currentLevel() const {
  int level = Prefs::GetInt(levelKey(), 0);
  if (level < 0) {
    // The flag limits the warning to once per item, as the level is read again and again. The
    // stored negative value is left as it is.
    if (!negativeReported_) Log::Warning(Str("Upgrade level '", levelKey(), "' is ", level, "; read as 0"));
    negativeReported_ = true;
    return 0;
  }
  return level;
}

void UpgradeItem::set_currentLevel(int value) {
  // Saving comes first because Execute reads the level from the store and would otherwise pass on
  // the old one.
  Prefs::SetInt(levelKey(), value);
  if (value > 0) ApplyEffect();
}

const UpgradeItemInfo* UpgradeItem::info() const {
  const int level = currentLevel();
  // With 3 infos, level 0 returns entry 0, level 2 the last entry, and level 3 or more null.
  return level < static_cast<int>(infos.size()) ? &infos[static_cast<size_t>(level)] : nullptr;
}

void UpgradeItem::ApplyEffect() const {
  Upgrader* upgrader = ownerUpgrader.get();
  GameObject* shopRoot = upgrader && upgrader->ownerShop ? &upgrader->ownerShop->gameObject() : nullptr;
  methodConfig.Execute(shopRoot, *this, onlyInShop);
}

}  // namespace ih
