#include "arcade/main/MoneyInteractor.h"

#include <algorithm>

#include "arcade/base/AllocaterInteractorBase.h"
#include "arcade/base/BuildingBase.h"
#include "arcade/main/Constructor.h"
#include "arcade/main/Player.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/Prefs.h"
#include "arcade/base/OrvoConfigurableAttribute.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(MoneyInteractor, StorableBehaviour) {
  // Prices and amounts are designer-tunable per object through FieldsConfig.
  OrvoConfigurableAttribute::Mark(t);
  t.Field("moneyAmount", &MoneyInteractor::moneyAmount);
  t.Field("moneyText", &MoneyInteractor::moneyText);
  t.Field("tickDuration", &MoneyInteractor::tickDuration);
  t.Field("moneyForOneTick", &MoneyInteractor::moneyForOneTick);
}

Constructor* MoneyInteractor::constructor() {
  if (!mConstructor) mConstructor = GetComponentInParent<Constructor>(true);
  return mConstructor.get();
}

int MoneyInteractor::requiredMoney() { return Prefs::GetInt(moneyKey(), moneyAmount); }

void MoneyInteractor::set_requiredMoney(int value) {
  if (moneyText) moneyText->set_text(std::to_string(std::max(value, 0)));
  Prefs::SetInt(moneyKey(), value);
  if (value <= 0) Build(true);
}

std::string MoneyInteractor::storageKey() {
  if (isPermanent && !renamed_) {
    renamed_ = true;
    PadPayment::RenameAfterConstructor(gameObject(), constructor());
  }
  return StorableBehaviour::storageKey();
}

void MoneyInteractor::Start() {
  StorableBehaviour::Start();
  // A pad that does not load still shows its price from the first frame.
  if (!isPermanent && moneyText) moneyText->set_text(std::to_string(std::max(requiredMoney(), 0)));
}

void MoneyInteractor::Load() {
  const int required = requiredMoney();
  if (moneyText) moneyText->set_text(std::to_string(std::max(required, 0)));
  if (required <= 0) Build(false);
}

void MoneyInteractor::Build(bool animate) {
  // Once: a second call in the same frame (the pad goes only at its end) would build the site twice.
  if (built_) return;
  built_ = true;
  Prefs::SetInt(moneyKey(), 0);
  LogPaid();
  Log::Info(Str("Pad ", storageKey(), ": built (", moneyKey(), " = 0)"));
  if (Constructor* c = constructor()) c->Build(animate);
  if (BuildingBase* building = parentBuilding()) building->RefreshConstructors();
  isInteracting = false;
  StopTicker();
  Destroy(&gameObject());
}

void MoneyInteractor::OnTriggerEnter(Collider& other) {
  GameObject* who = AllocaterInteractorBase::PlayerObject(other);
  if (!who || built_) return;
  Constructor* c = constructor();
  if (!c || !c->available) return;
  isInteracting = true;
  StopTicker();
  payer_ = who->GetComponent<Player>();
  // On the player, as the pad asks; a figure without a Player pays through the pad itself.
  Behaviour* runner = payer_ ? static_cast<Behaviour*>(payer_.get()) : this;
  ticker = runner->StartCoroutine(TickMoney());
}

void MoneyInteractor::OnTriggerExit(Collider& other) {
  if (!AllocaterInteractorBase::PlayerObject(other)) return;
  isInteracting = false;
  StopTicker();
  LogPaid();
}

void MoneyInteractor::OnDisable() {
  // The routine may run on the player: it must not go on paying a pad that is hidden or gone.
  isInteracting = false;
  StopTicker();
  LogPaid();
}

void MoneyInteractor::StopTicker() {
  if (ticker.running()) {
    if (payer_) payer_->StopCoroutine(ticker);
    StopCoroutine(ticker);
  }
  ticker = RoutineHandle();
}

int MoneyInteractor::TakeFromPurse(int amount) {
  const int paid = PadPayment::TakeFromPurse(amount);
  paidThisVisit_ += paid;
  return paid;
}

void MoneyInteractor::LogPaid() {
  if (paidThisVisit_ <= 0) return;
  Log::Info(Str("Pad ", storageKey(), ": paid ", paidThisVisit_, ", ", std::max(requiredMoney(), 0), " still required"));
  paidThisVisit_ = 0;
}

Routine MoneyInteractor::TickMoney() {
  Ref<MoneyInteractor> self(this);
  PadPayment clock;
  clock.Reset(tickDuration);
  co_await Wait::EndOfFrame();  // the frame of entering only sets the clock
  for (;;) {
    co_await Wait::EndOfFrame();
    if (!self || !isInteracting || built_) co_return;
    if (PadPayment::StandsStill(payer_.get()))
      clock.Still(Time::deltaTime());
    else
      clock.interval = tickDuration;  // moving pauses payment; the timer keeps what it had
    if (const int64_t ticks = clock.TakeTicks()) {
      const int required = requiredMoney();
      const int paid = TakeFromPurse(PadPayment::Amount(ticks, moneyForOneTick, required));
      set_requiredMoney(required - paid);
    }
  }
}

}  // namespace ih
