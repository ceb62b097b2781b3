/*
 * Plans a tap on a card of the level-up offer, or a drive to a drop lying on the ground. The card
 * goal keeps no state and looks at the offer afresh each time. The pick-up goal also ranks the
 * drops anew on each plan, but remembers which one it is after and since when, and one chased too
 * long goes on ignored_ until it can no longer be collected. In both goals a false return leaves
 * the intent untouched.
 */
#include "app/AutopilotPickups.h"

#include <algorithm>
#include <cmath>

#include "enemies/Collectable.h"
#include "enemies/CollectableSpawner.h"
#include "enemies/EnemyBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/Lazy.h"
#include "game/Level.h"
#include "vehicle/Health.h"
#include "vehicle/TemporaryUpgradeItem.h"
#include "vehicle/TemporaryUpgrades.h"
#include "vehicle/Vehicle.h"

namespace ih {

namespace {

float FlatDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

const char* KindName(CollectableType type) {
  switch (type) {
    case CollectableType::Gold:
      return "gold";
    case CollectableType::XP:
      return "experience";
    case CollectableType::Repair:
      return "repair kit";
    default:
      return "other";
  }
}

}  // namespace

// ---- the level-up offer ------------------------------------------------------------------------------

bool UpgradeCardGoal::Plan(const AutopilotView& view, AutopilotIntent& intent) {
  (void)view;
  TemporaryUpgrades* upgrades = Lazy::temporaryUpgrades.get();
  if (!upgrades || !upgrades->upgradesCanvas || !upgrades->upgradesCanvas->activeInHierarchy()) return false;
  TemporaryUpgradeItem* pick = nullptr;
  int index = 0, pickIndex = 0;
  for (const Ref<TemporaryUpgradeItem>& card : upgrades->temporaryUpgradeItems) {
    // Counted before any card is skipped, so the label gives the card's place in the offer, from
    // 1, even when those before it cannot be pressed.
    ++index;
    Button* button = card ? card->GetComponent<Button>() : nullptr;
    if (!button || !button->IsInteractable()) continue;
    auto* rt = dynamic_cast<RectTransform*>(&card->transform());
    if (!AutopilotPressable(rt)) continue;
    // The first pressable card holds unless it is not a consumable and a later one is; among
    // equals the earlier stays.
    if (!pick || (card->upgradableItem.consumable && !pick->upgradableItem.consumable)) {
      pick = card.get();
      pickIndex = index;
    }
  }
  if (!pick) return false;
  intent.kind = AutopilotIntent::Kind::Tap;
  intent.button = dynamic_cast<RectTransform*>(&pick->transform());
  intent.label = Str("upgrade card ", pickIndex);
  return true;
}

// ---- pick-ups ----------------------------------------------------------------------------------------

void PickupGoal::Reset() {
  chasing_ = nullptr;
  chasingSince_ = 0.f;
  ignored_.clear();
}

bool PickupGoal::Ignored(const Collectable* c) const {
  return std::any_of(ignored_.begin(), ignored_.end(), [c](const Ref<Collectable>& i) { return i.get() == c; });
}

bool PickupGoal::Plan(const AutopilotView& view, AutopilotIntent& intent) {
  CollectableSpawner* spawner = CollectableSpawner::Current();
  if (!view.car || !view.controls || !spawner) return false;
  // A given-up item that has since been taken, faded or pooled may come back as a new drop.
  ignored_.erase(std::remove_if(ignored_.begin(), ignored_.end(),
                                [](const Ref<Collectable>& c) { return !c || !c->CanCollect(); }),
                 ignored_.end());

  const Vector3 at = view.car->transform().position();
  const Health* health = view.car->health();
  // A car with no health component, or with a fullEnergy of zero, never counts as hurt, so it
  // passes repair kits by.
  const bool hurt = health && health->fullEnergy > 0.f && health->currentEnergy < health->fullEnergy * kRepairBelow;

  // Stays huge when there is no level or no enemy is chasing or looking, which leaves the far
  // coins open to the search below.
  float enemyDistance = 1e9f;
  if (Level* level = Lazy::level.get())
    for (const Ref<EnemyBase>& e : level->enemies)
      if (e && (e->state == EnemyState::Chase || e->state == EnemyState::Look))
        enemyDistance = std::min(enemyDistance, FlatDistance(at, e->transform().position()));

  Collectable* best = nullptr;
  float bestDistance = 1e9f;
  // Items on the ground hang under the spawner; those flying in are already under the car.
  for (Transform* child : spawner->transform().children()) {
    if (!child->gameObject().activeSelf()) continue;
    Collectable* c = child->gameObject().GetComponent<Collectable>();
    if (!c || !c->CanCollect() || Ignored(c)) continue;
    const bool repair = c->collectableType == CollectableType::Repair;
    if (repair && !hurt) continue;
    const float d = FlatDistance(at, c->transform().position());
    // Within kGrabRadius a coin is taken whatever the enemies do; from there out to kSearchRadius
    // only while no fighting enemy is nearer than kEnemyNear. A kit for a hurt car has neither
    // limit.
    if (!repair && d > kGrabRadius && (d > kSearchRadius || enemyDistance < kEnemyNear)) continue;
    // A kit the car needs outranks any coin.
    const float rank = repair ? d - 1000.f : d;
    // A kit 40 away ranks -960 and a coin 2 away ranks 2, so the kit wins, while between two kits
    // the nearer still does.
    if (rank < bestDistance) {
      bestDistance = rank;
      best = c;
    }
  }
  if (!best) {
    chasing_ = nullptr;
    return false;
  }
  if (chasing_.get() != best) {
    chasing_ = best;
    chasingSince_ = view.clock;
  } else if (view.clock - chasingSince_ > kGiveUpSeconds) {
    // The next plan skips this item and may choose another, whose chase then starts with a fresh
    // clock.
    ignored_.emplace_back(best);
    chasing_ = nullptr;
    return false;
  }
  intent.kind = AutopilotIntent::Kind::Drive;
  intent.target = best->transform().position();
  intent.turbo = best->collectableType == CollectableType::Repair;  // coins lie close: no overshooting
  intent.label = Str("pick-up: ", KindName(best->collectableType));
  return true;
}

}  // namespace ih
