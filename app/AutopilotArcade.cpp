/*
 * Runs the town's figure through one errand at a time: emptying money piles, paying building pads,
 * buying upgrades, and carrying products from where they are made to pads and shelves. Plan is the
 * way in, once a frame; it sets clock_ before anything else because the shun list and the stall
 * timer are measured against it. A task is kept while StillWanted holds, otherwise Choose tries
 * the errands in a fixed order and Start records the winner. What comes out is a walk to the
 * task's spot, or a tap while the upgrade popup is open. An errand that stalls at its spot is
 * shunned for a while so that another gets its turn.
 */
#include "app/AutopilotArcade.h"

#include <cmath>
#include <limits>

#include "arcade/base/ActorSupplyJobBase.h"
#include "arcade/base/AllocaterInteractorBase.h"
#include "arcade/base/ProductAllocaterBase.h"
#include "arcade/base/ProductContainerBase.h"
#include "arcade/main/Constructor.h"
#include "arcade/main/ConstructorProductInteractor.h"
#include "arcade/main/MoneyInteractor.h"
#include "arcade/main/MoneyStackerGeneric.h"
#include "arcade/main/MoneyStackerPerformance.h"
#include "arcade/main/Player.h"
#include "arcade/main/UpgradeItem.h"
#include "arcade/main/UpgradePopupInteractor.h"
#include "arcade/main/Upgrader.h"
#include "arcade/main/UpgradesPopup.h"
#include "arcade/main/UpgradesPopupItem.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/CurrentGame.h"

namespace ih {

namespace {

// Height is left out, so a pad above or below the figure's feet measures the same: (0, 5, 0) to
// (3, 0, 4) gives 5.
float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The middle of the trigger the figure must stand in: the object's own, else the first below it.
bool TriggerOf(const Component& c, Vector3& at) {
  for (Collider* col : c.GetComponentsInChildren<Collider>())
    if (col->isTrigger && col->enabled()) {
      const Bounds b = col->bounds();
      // Only x and z come from the trigger; the height is that of the object itself. On failure
      // `at` is left as it was, so callers read it only after a true result.
      at = {b.center.x, c.transform().position().y, b.center.z};
      return true;
    }
  return false;
}

// Where the figure stands to be served at a place: the middle of its player zone.
bool ZoneOf(const ProductAllocaterBase& place, Vector3& at) {
  auto* zone = place.GetComponentInChildren<AllocaterInteractorBase>();
  return zone && TriggerOf(*zone, at);
}

// The container tells the two apart, so no place is both; one that has a container but no
// demandJob is neither.
bool IsGenerator(const ProductAllocaterBase& p) { return !p.container && p.supplyJob; }
bool IsShelf(const ProductAllocaterBase& p) { return p.container && p.demandJob; }

bool Handles(const ProductAllocaterBase& p, const ProductDefinitionBase* product) {
  for (const auto& d : p.definitions)
    if (d.get() == product) return true;
  return false;
}

// A negative capacity means no limit. The result can be zero or less when the container is full,
// which is why callers test for <= 0. Capacity 10 with 7 inside gives 3.
int Room(ProductContainerBase& c) {
  const int cap = c.capacity();
  return cap < 0 ? std::numeric_limits<int>::max() : cap - c.productCount();
}

// Empty slots in the list count as nothing.
int Count(ProductContainerBase& c, const ProductDefinitionBase* product) {
  int n = 0;
  for (const auto& item : c.products) n += item && item->definition.get() == product;
  return n;
}

bool Payable(Constructor* site) { return site && site->available && site->gameObject().activeInHierarchy(); }

// Saved pieces are read only once their first frame has run: a pad takes its name, and so its key, then.
bool Ready(const Behaviour& b) { return b.started() && b.isActiveAndEnabled(); }

// The first requirement for the product decides; a product the pad does not list gives 0, the same
// as one it has had enough of.
int Wanted(const ConstructorProductInteractor& pad, const ProductDefinitionBase* product) {
  for (const RequirementItem& r : pad.requirements.items)
    if (r.productDefinition.get() == product) return r.amount;
  return 0;
}

// Null, any other type of object and a pile that is not Ready all give 0, so Progress can call
// this for every task, not just for collecting.
int PileTotal(Object* o) {
  if (auto* g = dynamic_cast<MoneyStackerGeneric*>(o); g && Ready(*g)) return g->totalMoney();
  if (auto* p = dynamic_cast<MoneyStackerPerformance*>(o); p && Ready(*p)) return p->totalMoney;
  return 0;
}

// What the purse may spend on upgrades: build sites come first, so what payable pads still want is kept.
int UpgradeBudget() {
  // A pad that has only just appeared has not read what it is owed yet: its full price is kept.
  int reserved = 0;
  for (MoneyInteractor* pad : FindObjectsOfType<MoneyInteractor>())
    if (Payable(pad->constructor()) && !pad->isBuilt()) reserved += Ready(*pad) ? pad->requiredMoney() : pad->moneyAmount;
  for (ConstructorProductInteractor* pad : FindObjectsOfType<ConstructorProductInteractor>())
    if (Payable(pad->constructor())) reserved += Ready(*pad) ? pad->requiredMoney() : pad->moneyAmount;
  // With 500 in the purse and pads still owed 200 and 150, 150 is left to spend. When the pads
  // want more than the purse holds this goes below zero, and no upgrade fits.
  return CurrentGame::money() - reserved;
}

// The next level's price of the cheapest upgrade on a board within the budget; -1 when none.
int CheapestUpgrade(UpgradePopupInteractor& board) {
  Upgrader* upgrader = board.upgrader.get();
  if (!upgrader) return -1;
  // Worked out once before the loop, since it searches the world for pads.
  const int budget = UpgradeBudget();
  int best = -1;
  for (const UpgradeItem& u : upgrader->upgrades)
    if (const UpgradeItemInfo* info = u.info(); info && info->price <= budget && (best < 0 || info->price < best))
      best = info->price;
  // Zero is a real answer, a free level, so callers must compare with 0 and not test for truth.
  return best;
}

}  // namespace

// The other fields may keep old values: Start sets them again before a new task uses them. Only
// label_ is compared first, so the same errand after a reset is not logged twice.
void ArcadeGoal::Reset() {
  task_ = Task::None;
  what_ = nullptr;
  shunned_.clear();
}

// An entry whose time is exactly up no longer counts, which matches the clean-up in Plan.
bool ArcadeGoal::Shunned(const Object* o) const {
  for (const Shun& s : shunned_)
    if (s.what.get() == o && s.until > clock_) return true;
  return false;
}

void ArcadeGoal::Start(Task task, Object* what, Vector3 spot, std::string label) {
  task_ = task;
  what_ = what;
  spot_ = spot;
  lastProgress_ = clock_;
  // A value Progress is not expected to give, so the first check after a start counts as movement
  // and sets the real mark.
  lastMark_ = std::numeric_limits<int>::min();
  // Once per change of mind: the same shelf topped up again is not news.
  if (label != label_) Log::Info(Str("autopilot: ", label));
  label_ = std::move(label);
}

ProductAllocaterBase* ArcadeGoal::ShelfFor(const ProductDefinitionBase* product, Vector3 from) const {
  ProductAllocaterBase* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  Vector3 at;
  for (ProductAllocaterBase* p : FindObjectsOfType<ProductAllocaterBase>()) {
    // IsShelf comes first because it proves the container is there before Room dereferences it.
    if (!IsShelf(*p) || !Handles(*p, product) || Room(*p->container) <= 0 || Shunned(p) || !ZoneOf(*p, at)) continue;
    const float d = Flat(from, at);
    if (d < bestDistance) bestDistance = d, best = p;
  }
  return best;
}

// Any such pad will do, not the nearest: the caller only asks whether one exists.
Component* ArcadeGoal::PadWanting(const ProductDefinitionBase* product) const {
  for (ConstructorProductInteractor* pad : FindObjectsOfType<ConstructorProductInteractor>())
    if (Ready(*pad) && Payable(pad->constructor()) && Wanted(*pad, product) > 0 && !Shunned(pad)) return pad;
  return nullptr;
}

bool ArcadeGoal::ChooseCollect(Vector3 from) {
  Object* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  Vector3 at, bestAt;
  auto consider = [&](Component* pile) {
    // The threshold applies only to starting. StillWanted keeps going down to an empty pile, so
    // the figure does not walk off once the total drops below it.
    if (PileTotal(pile) < kWorthCollecting || Shunned(pile) || !TriggerOf(*pile, at)) return;
    if (const float d = Flat(from, at); d < bestDistance) bestDistance = d, best = pile, bestAt = at;
  };
  for (auto* p : FindObjectsOfType<MoneyStackerGeneric>()) consider(p);
  for (auto* p : FindObjectsOfType<MoneyStackerPerformance>()) consider(p);
  if (!best) return false;
  Start(Task::Collect, best, bestAt, Str("town: collect ", static_cast<Component*>(best)->gameObject().name()));
  return true;
}

// Both kinds of pad compete in one search, as bestDistance carries over from the first loop to the
// second: a money pad 6 away loses to a product pad 4 away.
bool ArcadeGoal::ChoosePay(ProductContainerBase& stack, Vector3 from) {
  const int purse = CurrentGame::money();
  Vector3 at;
  // A money pad, nearest first, while the purse has something for it.
  Object* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  Vector3 bestAt;
  if (purse > 0) {
    for (MoneyInteractor* pad : FindObjectsOfType<MoneyInteractor>()) {
      if (!Ready(*pad) || !Payable(pad->constructor()) || pad->isBuilt() || pad->requiredMoney() <= 0 || Shunned(pad) ||
          !TriggerOf(*pad, at))
        continue;
      if (const float d = Flat(from, at); d < bestDistance) bestDistance = d, best = pad, bestAt = at;
    }
  }
  // A product pad: when it wants what is carried, or only money and the purse has some.
  for (ConstructorProductInteractor* pad : FindObjectsOfType<ConstructorProductInteractor>()) {
    if (!Ready(*pad) || !Payable(pad->constructor()) || Shunned(pad) || !TriggerOf(*pad, at)) continue;
    bool carriedWanted = false;
    for (const RequirementItem& r : pad->requirements.items)
      carriedWanted = carriedWanted || (r.amount > 0 && stack.HasProduct(r.productDefinition.get()));
    // Money alone is a reason to go only once the products are all in. A pad still short of
    // something not carried is left to the fetch step in Choose.
    const bool moneyOnly = pad->requirements.IsCompleted() && pad->requiredMoney() > 0 && purse > 0;
    if (!carriedWanted && !moneyOnly) continue;
    if (const float d = Flat(from, at); d < bestDistance) bestDistance = d, best = pad, bestAt = at;
  }
  if (!best) return false;
  Start(Task::Pay, best, bestAt, Str("town: pay ", static_cast<Component*>(best)->gameObject().name()));
  return true;
}

bool ArcadeGoal::ChooseUpgrade(Vector3 from) {
  (void)from;
  Vector3 at;
  // The first board with something affordable wins; distance plays no part.
  for (UpgradePopupInteractor* board : FindObjectsOfType<UpgradePopupInteractor>()) {
    if (CheapestUpgrade(*board) < 0 || Shunned(board) || !TriggerOf(*board, at)) continue;
    Start(Task::Upgrade, board, at, "town: upgrade at the board");
    return true;
  }
  return false;
}

bool ArcadeGoal::ChooseStock(ProductContainerBase& stack, Vector3 from) {
  // The order of the stack decides: the first carried product that has a shelf with room is
  // served, at the shelf nearest to the figure.
  for (const auto& item : stack.products) {
    if (!item) continue;
    ProductAllocaterBase* shelf = ShelfFor(item->definition.get(), from);
    Vector3 at;
    if (shelf && ZoneOf(*shelf, at)) {
      Start(Task::Stock, shelf, at, Str("town: stock ", shelf->gameObject().name()));
      return true;
    }
  }
  return false;
}

// With `only` set, just places that make that product count. With null, a place counts when some
// shelf has room for one of its products, so nothing is fetched without somewhere to put it.
bool ArcadeGoal::ChooseFetch(ProductContainerBase& stack, Vector3 from, const ProductDefinitionBase* only) {
  if (!stack.Available()) return false;
  ProductAllocaterBase* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  Vector3 at, bestAt;
  for (ProductAllocaterBase* p : FindObjectsOfType<ProductAllocaterBase>()) {
    if (!IsGenerator(*p) || Shunned(p) || !ZoneOf(*p, at)) continue;
    bool wanted = false;
    for (const auto& d : p->definitions)
      wanted = wanted || (only ? d.get() == only : ShelfFor(d.get(), at) != nullptr);
    if (const float d = Flat(from, at); wanted && d < bestDistance) bestDistance = d, best = p, bestAt = at;
  }
  if (!best) return false;
  Start(Task::Fetch, best, bestAt, Str("town: fetch from ", best->gameObject().name()));
  return true;
}

// Each step calls Start itself when it succeeds, and the short-circuit stops there, so one task at
// most is started. If none is, task_ stays None.
bool ArcadeGoal::Choose(ProductContainerBase& stack) {
  const Vector3 from = stack.transform().position();
  task_ = Task::None;
  what_ = nullptr;
  if (ChooseCollect(from) || ChoosePay(stack, from) || ChooseUpgrade(from)) return true;
  // A product pad that wants a product nobody carries yet: fetch it for the pad.
  for (ConstructorProductInteractor* pad : FindObjectsOfType<ConstructorProductInteractor>()) {
    if (!Ready(*pad) || !Payable(pad->constructor()) || Shunned(pad)) continue;
    // What is already carried is taken off the need: 5 wanted with 2 in the stack goes to fetch, 2
    // wanted with 2 does not.
    for (const RequirementItem& r : pad->requirements.items)
      if (r.amount > Count(stack, r.productDefinition.get()) && ChooseFetch(stack, from, r.productDefinition.get()))
        return true;
  }
  // Carried goods go out before new ones are fetched for the shelves.
  return ChooseStock(stack, from) || ChooseFetch(stack, from, nullptr);
}

bool ArcadeGoal::StillWanted(ProductContainerBase& stack) {
  Object* what = what_.get();
  if (!what) return false;
  // An object switched off since the task began ends it, even if its numbers still look right.
  if (auto* c = dynamic_cast<Component*>(what); c && !c->gameObject().activeInHierarchy()) return false;
  switch (task_) {
    case Task::Collect:
      return PileTotal(what) > 0;
    case Task::Pay:
      if (auto* pad = dynamic_cast<MoneyInteractor*>(what))
        return Payable(pad->constructor()) && !pad->isBuilt() && pad->requiredMoney() > 0 && CurrentGame::money() > 0;
      if (auto* pad = dynamic_cast<ConstructorProductInteractor*>(what)) {
        if (!Payable(pad->constructor())) return false;
        // One carried product the pad still wants is enough to stay; after that only the money
        // part can keep the task alive.
        for (const RequirementItem& r : pad->requirements.items)
          if (r.amount > 0 && stack.HasProduct(r.productDefinition.get())) return true;
        return pad->requirements.IsCompleted() && pad->requiredMoney() > 0 && CurrentGame::money() > 0;
      }
      return false;
    case Task::Upgrade:
      return CheapestUpgrade(*static_cast<UpgradePopupInteractor*>(what)) >= 0;
    case Task::Stock: {
      auto* shelf = static_cast<ProductAllocaterBase*>(what);
      if (Room(*shelf->container) <= 0) return false;
      for (const auto& d : shelf->definitions)
        if (stack.HasProduct(d.get())) return true;
      return false;
    }
    case Task::Fetch: {
      if (!stack.Available()) return false;
      auto* place = static_cast<ProductAllocaterBase*>(what);
      // The task does not remember whom it fetches for, so any shelf or pad that wants any of the
      // place's products keeps it going.
      for (const auto& d : place->definitions)
        if (ShelfFor(d.get(), spot_) || PadWanting(d.get())) return true;
      return false;
    }
    case Task::None:
      break;
  }
  return false;
}

// A fingerprint, compared only for being equal or not. The weights differ so that money moving
// from pile to purse shows up: purse 100, stack 4, pile 50 gives 3178, and after 10 move across it
// is 3478. With equal weights the two changes would cancel out.
int ArcadeGoal::Progress(ProductContainerBase& stack) const {
  // Anything that moves while a task is served: the purse, the stack, the pile.
  return CurrentGame::money() * 31 + stack.productCount() * 7 + PileTotal(what_.get());
}

bool ArcadeGoal::PlanUpgradeTap(AutopilotIntent& intent) {
  UpgradesPopup* popup = UpgradesPopup::instance.get();
  // False here is no failure: Plan goes on walking to the board, or standing at it, until the
  // popup can be used.
  if (task_ != Task::Upgrade || !popup || !popup->insideRect) return false;
  if (std::fabs(popup->insideRect->anchoredPosition().y) > 1.f) return false;  // still sliding in
  const int budget = UpgradeBudget();
  for (const Ref<UpgradesPopupItem>& row : popup->items) {
    if (!row || !row->upgradeItem) continue;
    const UpgradeItemInfo* info = row->upgradeItem->info();
    // Rows are taken in their own order, not by price: with a budget of 100, a row at 80 is bought
    // before a later one at 30.
    if (!info || info->price > budget) continue;
    // A free level has a button of its own; the others are bought with the orange one.
    Button* button = info->price == 0 ? ButtonCalling(row->gameObject(), "onFreeButtonClick") : row->buyButton.get();
    if (!button || !button->IsInteractable()) continue;
    auto* rect = dynamic_cast<RectTransform*>(&button->transform());
    if (!rect || !rect->gameObject().activeInHierarchy()) continue;
    // The same wish comes back on later frames while it holds, and AutopilotHands::Tap needs that:
    // it presses on one call and lifts on the next.
    intent.kind = AutopilotIntent::Kind::Tap;
    intent.button = rect;
    intent.label = Str("town: buy ", row->upgradeItem->title);
    return true;
  }
  return false;
}

bool ArcadeGoal::Plan(const AutopilotView& view, AutopilotIntent& intent) {
  clock_ = view.clock;
  if (!view.walker || !view.walkStick) return false;
  auto* stack = view.walker->GetComponent<ProductContainerBase>();
  if (!stack) return false;
  // Entries go when their time is up or their object is gone, so the list does not grow with the
  // session.
  std::erase_if(shunned_, [this](const Shun& s) { return !s.what || s.until <= clock_; });

  // A task that is still wanted is kept even if a nearer or more urgent one turns up, so the
  // figure does not waver between two spots.
  if (task_ == Task::None || !StillWanted(*stack)) {
    if (!Choose(*stack)) {
      task_ = Task::None;
      return false;
    }
  }
  // Standing there with nothing happening: leave it for a while.
  const Vector3 at = view.walker->transform().position();
  const int mark = Progress(*stack);
  // The stall timer runs only near the spot; a long walk there keeps resetting it and is never
  // taken for a stall.
  if (mark != lastMark_ || Flat(at, spot_) > kZoneReach * 2.f) {
    lastMark_ = mark;
    lastProgress_ = clock_;
  } else if (clock_ - lastProgress_ > kStallSeconds) {
    Log::Info(Str("autopilot: ", label_, " makes no progress; leaving it for now"));
    // Shunning comes before the task is dropped, so that the next Choose passes this object over
    // instead of picking it straight away again. The controls are free for other goals this frame.
    shunned_.push_back({what_, clock_ + kShunSeconds});
    task_ = Task::None;
    return false;
  }
  // Asked before walking, because an open popup needs the tap while the board is still the current
  // errand.
  if (PlanUpgradeTap(intent)) return true;
  intent.kind = AutopilotIntent::Kind::Walk;
  intent.target = spot_;
  // Within this distance AutopilotHands::Walk lifts the thumb, so the same wish both brings the
  // figure there and keeps it standing while it is served.
  intent.reach = kZoneReach;
  intent.label = label_;
  return true;
}

}  // namespace ih
