#include "arcade/main/MoneyInteractor.h"

#include <algorithm>

#include "arcade/main/Player.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(MoneyInteractor, BuildSitePad) { t.Field("moneyText", &MoneyInteractor::moneyText); }

void MoneyInteractor::ShowRequired(int value) {
  if (moneyText) moneyText->set_text(std::to_string(std::max(value, 0)));
}

void MoneyInteractor::set_requiredMoney(int value) {
  ShowRequired(value);
  BuildSitePad::set_requiredMoney(value);
  if (value <= 0) Build(true);
}

void MoneyInteractor::Start() {
  StorableBehaviour::Start();
  // A pad that does not load still shows its price from the first frame.
  if (!isPermanent && moneyText) ShowRequired(requiredMoney());
}

void MoneyInteractor::Load() {
  const int required = requiredMoney();
  ShowRequired(required);
  if (required <= 0) Build(false);
}

RoutineHandle MoneyInteractor::StartPayment(GameObject&) {
  Behaviour* runner = payer_ ? static_cast<Behaviour*>(payer_.get()) : this;
  return runner->StartCoroutine(TickMoney());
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
    if (const int64_t ticks = clock.TakeTicks()) PayTicks(ticks);
  }
}

}  // namespace ih
