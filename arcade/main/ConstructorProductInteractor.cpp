/*
 * Collects money and products for a build site in one coroutine, Tick, which the pad starts
 * through StartPayment and stops through StopPayment. The amounts in `requirements` are the live
 * state: Load overwrites them from the preferences, TakeProducts lowers them and saves, and
 * Refresh mirrors them into the rows. The site is built from two places, in Load when everything
 * was already paid and in Tick when the last cost reaches zero. Rows and saved amounts are both
 * matched by position, so the order of the requirements has to stay stable.
 */
#include "arcade/main/ConstructorProductInteractor.h"

#include <algorithm>

#include "arcade/base/BehaviourExtensions.h"
#include "arcade/base/ProductContainerBase.h"
#include "arcade/main/Player.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/Json.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tween.h"

namespace ih {

IH_RECORD(RequirementItem) {
  t.Field("productDefinition", &RequirementItem::productDefinition);
  t.Field("amount", &RequirementItem::amount).NotNegative();
}
IH_RECORD(RequirementsSaveData) { t.Field("items", &RequirementsSaveData::items); }

IH_COMPONENT(ConstructorItemUI, Behaviour) {
  t.Field("productImage", &ConstructorItemUI::productImage);
  t.Field("amountText", &ConstructorItemUI::amountText);
}

IH_COMPONENT(ConstructorProductInteractor, BuildSitePad) {
  t.Field("uiContents", &ConstructorProductInteractor::uiContents);
  t.Field("constructorItemUITemplate", &ConstructorProductInteractor::constructorItemUITemplate);
  t.Field("moneySprite", &ConstructorProductInteractor::moneySprite);
  t.Field("requirements", &ConstructorProductInteractor::requirements);
  t.Field("productTickDuration", &ConstructorProductInteractor::productTickDuration);
}

bool RequirementsSaveData::IsCompleted() const {
  return std::none_of(items.begin(), items.end(), [](const RequirementItem& i) { return i.amount > 0; });
}

void ConstructorItemUI::Init(Sprite* sprite, int amount) {
  if (productImage) productImage->sprite = sprite;
  Refresh(amount);
}

void ConstructorItemUI::Refresh(int amount) {
  if (amountText) amountText->set_text(std::to_string(amount));
}

void ConstructorProductInteractor::Start() {
  StorableBehaviour::Start();
  // A pad that does not load still shows its cost rows from the first frame.
  if (!isPermanent) Refresh();
}

void ConstructorProductInteractor::Load() {
  std::string text;
  if (Prefs::TryGetString(storageKey(), text)) {
    // Only the amounts are read back, by position; whatever the definitions were saved as is not needed.
    Json saved = Json::parse(text, nullptr, false);
    // Parsing is told not to throw: broken text gives a discarded value, which is not an object,
    // so it ends in the warning below.
    const Json* items = saved.is_object() && saved.contains("items") ? &saved["items"] : nullptr;
    if (!items || !items->is_array()) {
      Log::Warning(Str("Stored requirements '", storageKey(), "' are not readable; the pad keeps its designed costs"));
    } else {
      // Stops at the shorter list. With two designed costs and one saved amount, the second cost
      // keeps its designed value; with three saved, the third is ignored.
      for (size_t i = 0; i < items->size() && i < requirements.items.size(); ++i) {
        const Json& item = (*items)[i];
        if (item.is_object() && item.contains("amount") && item["amount"].is_number_integer())
          requirements.items[i].amount = item["amount"].get<int>();
      }
    }
  }
  // A site paid for in an earlier session is built straight from loading, with false where the
  // payment tick passes true.
  if (requirements.IsCompleted() && requiredMoney() <= 0)
    Build(false);
  else
    Refresh();
}

void ConstructorProductInteractor::Save() {
  if (!isPermanent) return;
  // The definitions are written by name, so the saved text says what each amount is of.
  Json items = Json::array();
  for (const RequirementItem& r : requirements.items)
    items.push_back({{"productDefinition", r.productDefinition ? r.productDefinition->name() : std::string()},
                     {"amount", r.amount}});
  Prefs::SetString(storageKey(), Json{{"items", std::move(items)}}.dump());
}

void ConstructorProductInteractor::Refresh() {
  if (!uiContents) return;
  // Rows are made only while the parent has no children. Rows already placed there are used as
  // they are, so they must follow the same order: money at 0, requirement i at i + 1.
  if (uiContents->childCount() == 0 && constructorItemUITemplate) {
    auto make = [this](Sprite* sprite, int amount) {
      if (auto* row = BehaviourExtensions::OrvoInstantiate(this, constructorItemUITemplate, uiContents.get())) {
        row->gameObject().SetActive(true);
        row->Init(sprite, amount);
      }
    };
    make(moneySprite.get(), requiredMoney());
    for (const RequirementItem& r : requirements.items)
      make(r.productDefinition ? r.productDefinition->icon.get() : nullptr, r.amount);
  }
  auto row = [this](int i) -> ConstructorItemUI* {
    // A missing child, or one without the row component, gives null, and that cost simply goes
    // undisplayed.
    return i < uiContents->childCount() ? uiContents->GetChild(i)->GetComponent<ConstructorItemUI>() : nullptr;
  };
  const int money = requiredMoney();
  if (ConstructorItemUI* r = row(0)) {
    // A paid row is hidden rather than destroyed, because removing it would shift the index of
    // every row after it.
    r->gameObject().SetActive(money > 0);
    if (money > 0) r->Refresh(money);
  }
  for (size_t i = 0; i < requirements.items.size(); ++i) {
    const int amount = requirements.items[i].amount;
    if (ConstructorItemUI* r = row(static_cast<int>(i) + 1)) {
      r->gameObject().SetActive(amount > 0);
      if (amount > 0) r->Refresh(amount);
    }
  }
}

RoutineHandle ConstructorProductInteractor::StartPayment(GameObject& who) { return StartCoroutine(Tick(&who)); }

void ConstructorProductInteractor::StopPayment() {
  StopAllCoroutines();
  ticker = RoutineHandle();
}

void ConstructorProductInteractor::LogPaid() {
  // A visit that paid nothing leaves no log line; otherwise both counters go back to zero below,
  // so the next visit is counted afresh.
  if (paidThisVisit_ <= 0 && unitsThisVisit_ <= 0) return;
  Log::Info(Str("Pad ", storageKey(), ": paid ", paidThisVisit_, " and ", unitsThisVisit_, " products, ",
                std::max(requiredMoney(), 0), " still required"));
  paidThisVisit_ = 0;
  unitsThisVisit_ = 0;
}

void ConstructorProductInteractor::TakeProducts(GameObject* interactor) {
  auto* container = interactor ? interactor->GetComponent<ProductContainerBase>() : nullptr;
  if (!container) return;
  const Vector3 to = transform().position();
  bool taken = false;
  for (RequirementItem& r : requirements.items) {
    // One unit per requirement and call: with 2 apples and 1 loaf wanted and both carried, a call
    // takes one of each and leaves 1 and 0 owed.
    if (r.amount <= 0 || !r.productDefinition || !container->HasProduct(r.productDefinition.get())) continue;
    ProductItem* item = container->UseProduct(r.productDefinition.get(), &gameObject());
    // The amount is lowered only once an item is actually in hand, so a container that yields
    // nothing costs the player nothing and settles nothing.
    if (!item) continue;
    GameObject* go = &item->gameObject();
    // The item may still be hopping into the stack; that tween would fight the move to the pad.
    Tweens::Kill(&item->transform());
    Tweens::Move(item->transform(), to, 0.2f);
    // The shrink outlasts the move by 0.1 s, so the item reaches the pad before it vanishes.
    Tweens::Scale(item->transform(), 0.f, 0.3f).OnComplete([go] { Destroy(go); });
    --r.amount;
    ++unitsThisVisit_;
    taken = true;
  }
  // A tick that takes nothing leaves the saved units as they are: no rewrite of the same text.
  if (taken) Save();
}

Routine ConstructorProductInteractor::Tick(GameObject* interactor) {
  // Held as a Ref because the visitor can be destroyed between frames; TakeProducts accepts the
  // null that results.
  Ref<GameObject> who(interactor);
  PadPayment productClock, moneyClock;
  productClock.Reset(tickDuration);
  moneyClock.Reset(tickDuration);
  co_await Wait::EndOfFrame();  // the frame of entering only sets the clocks
  for (;;) {
    co_await Wait::EndOfFrame();
    if (!isInteracting || built_) co_return;
    if (PadPayment::StandsStill(payer_.get())) {
      // Advances only at rest, and walking keeps what has been counted. With 0.25 s per product
      // and frames of 0.1 s, the third frame reaches 0.3 and takes; the timer then restarts at 0
      // and the extra 0.05 is dropped.
      productClock.timer += Time::deltaTime();
      moneyClock.Still(Time::deltaTime());
    } else {
      // Moving puts the money interval back to its starting length, so any speed-up gained by
      // standing still has to be earned again.
      moneyClock.interval = tickDuration;
    }
    if (productClock.timer > productTickDuration) {
      productClock.timer = 0.f;
      TakeProducts(who.get());
    }
    if (const int64_t ticks = moneyClock.TakeTicks()) PayTicks(ticks);
    // Checked after both kinds of payment, so the frame that settles the last cost also builds the
    // site.
    if (requirements.IsCompleted() && requiredMoney() <= 0) {
      Build(true);
      co_return;
    }
    Refresh();
  }
}

}  // namespace ih
