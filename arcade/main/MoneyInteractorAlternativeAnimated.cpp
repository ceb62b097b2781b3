/*
 * Replaces the payment loop of the money pad and ties a fill bar to the amount owed. Each tick
 * either pays in full with a light tap, or puts in what the purse has and starts a shake. Both
 * ways end in set_requiredMoney, which updates the bar and lets the base class show, store and, at
 * zero, build. Start and Load set the bar themselves, because showing a restored amount does not
 * pass through that setter.
 */
#include "arcade/main/MoneyInteractorAlternativeAnimated.h"

#include <algorithm>

#include "engine/device/Haptics.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiTweens.h"
#include "game/CurrentGame.h"

namespace ih {

IH_COMPONENT(MoneyInteractorAlternativeAnimated, MoneyInteractor) {
  t.Field("fillImage", &MoneyInteractorAlternativeAnimated::fillImage);
  t.Field("_bg", &MoneyInteractorAlternativeAnimated::_bg);
  t.Field("_icon", &MoneyInteractorAlternativeAnimated::_icon);
  t.Field("_frame", &MoneyInteractorAlternativeAnimated::_frame);
  t.Field("inventoryAmountText", &MoneyInteractorAlternativeAnimated::inventoryAmountText);
}

float MoneyInteractorAlternativeAnimated::paidFraction(int required) const {
  // Avoids dividing by zero. Otherwise a price of 200 with 150 owed gives 50 / 200 = 0.25, and
  // owing more than the price clamps to 0.
  if (moneyAmount <= 0) return 1.f;
  return std::clamp(static_cast<float>(moneyAmount - required) / static_cast<float>(moneyAmount), 0.f, 1.f);
}

void MoneyInteractorAlternativeAnimated::set_requiredMoney(int value) {
  // Set before the base call, which may build the site when the value reaches zero.
  if (fillImage) fillImage->fillAmount = paidFraction(value);
  MoneyInteractor::set_requiredMoney(value);
}

void MoneyInteractorAlternativeAnimated::Start() {
  MoneyInteractor::Start();
  if (!isPermanent && fillImage) fillImage->fillAmount = paidFraction(requiredMoney());
}

void MoneyInteractorAlternativeAnimated::Load() {
  MoneyInteractor::Load();
  if (fillImage) fillImage->fillAmount = paidFraction(requiredMoney());
}

Routine MoneyInteractorAlternativeAnimated::TickMoney() {
  Ref<MoneyInteractorAlternativeAnimated> self(this);
  PadPayment clock;
  clock.Reset(tickDuration);
  co_await Wait::EndOfFrame();  // the frame of entering only sets the clock
  for (;;) {
    co_await Wait::EndOfFrame();
    if (!self || !isInteracting || built_) co_return;
    clock.Still(Time::deltaTime());  // this pad takes money whether the player moves or not
    const int64_t ticks = clock.TakeTicks();
    if (!ticks) continue;
    const int required = requiredMoney();
    const int amount = PadPayment::Amount(ticks, moneyForOneTick, required);
    if (CurrentGame::money() >= amount) {
      TakeFromPurse(amount);
      Haptics::LightTap();
      set_requiredMoney(required - amount);
    } else {
      // If a tick asks for 10 with 40 owed and the purse gives up its last 3, 37 stays owed.
      ShakeConstructionSite(true, 1.5f, 0.1f);
      // What the purse holds goes in; an empty (or overdrawn) purse gives nothing and is left as it is.
      set_requiredMoney(required - TakeFromPurse(CurrentGame::money()));
    }
  }
}

void MoneyInteractorAlternativeAnimated::ShakeConstructionSite(bool shakeColor, float lifetime, float freq) {
  // A dry purse asks for a shake on every tick; the running handle keeps the tweens from being
  // stacked on each other.
  if (shakeRoutine.running()) return;
  shakeRoutine = StartCoroutine(ShakeConstructionSiteRoutine(shakeColor, lifetime, freq));
}

Routine MoneyInteractorAlternativeAnimated::ShakeConstructionSiteRoutine(bool shakeColor, float lifetime, float f) {
  const Color red(1.f, 0.3f, 0.3f, 1.f);
  const Color white(1.f, 1.f, 1.f, 1.f);
  if (shakeColor) {
    for (Graphic* g : {static_cast<Graphic*>(_frame.get()), static_cast<Graphic*>(inventoryAmountText.get())}) {
      if (!g) continue;
      Tweens::Color(g, red, f);
      // With f = 0.1 the red is reached at 0.1 s and the way back runs from 0.3 to 0.4 s, ending
      // together with the last pulse below.
      Tweens::Color(g, white, f).SetDelay(3.f * f);
    }
  }
  Haptics::Pattern(HapticKind::Failure);
  // Four steps of f seconds, each delayed to start as the previous one ends. The last values, 0.5
  // for the background and 1 for the others, are the sizes the elements are left at, so they have
  // to match the resting layout.
  const float bg[4] = {0.6f, 0.5f, 0.6f, 0.5f};
  const float pulse[4] = {1.05f, 1.f, 1.05f, 1.f};
  for (int i = 0; i < 4; ++i) {
    const float delay = f * static_cast<float>(i);
    if (_bg) Tweens::Scale(_bg->transform(), bg[i], f).SetDelay(delay);
    if (_icon) Tweens::Scale(_icon->transform(), pulse[i], f).SetDelay(delay);
    if (inventoryAmountText) Tweens::Scale(inventoryAmountText->transform(), pulse[i], f).SetDelay(delay);
  }
  // The tweens last 4 * f, 0.4 s for the pad's own call; the rest of the 1.5 s only holds off the
  // next shake.
  co_await Wait::Seconds(lifetime);
}

}  // namespace ih
