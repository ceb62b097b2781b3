/*
 * Turns time spent standing into payments: Still builds up time and shortens the interval by 5% a
 * call, TakeTicks converts the time into ticks, Amount prices them and TakeFromPurse withdraws
 * what the purse can cover.
 */
#include "arcade/main/PadPayment.h"

#include <algorithm>
#include <cmath>

#include "arcade/main/Player.h"
#include "game/CurrentGame.h"

namespace ih {

void PadPayment::Still(float dt) {
  timer += dt;
  interval = std::max(interval * 0.95f, 0.0001f);
}

int64_t PadPayment::TakeTicks() {
  if (!(interval > 0.f) || timer < interval) return 0;
  const auto ticks = static_cast<int64_t>(std::floor(timer / interval));
  // The remainder is kept for the next call: 0.25 s at an interval of 0.1 gives 2 ticks and leaves
  // 0.05.
  timer -= interval * static_cast<float>(ticks);
  return ticks;
}

bool PadPayment::StandsStill(const Player* player) {
  if (!player || !player->joystick) return true;
  return player->joystick->Direction().sqrMagnitude() < 1e-10f;
}

int PadPayment::Amount(int64_t ticks, int perTick, int required) {
  // Multiplied in 64 bits and clamped before narrowing, so many ticks cannot overflow the int.
  const int64_t wanted = ticks * static_cast<int64_t>(perTick);
  return static_cast<int>(std::clamp<int64_t>(wanted, 0, std::max(required, 0)));
}

int PadPayment::TakeFromPurse(int amount) {
  const int paid = std::clamp(amount, 0, std::max(CurrentGame::money(), 0));
  if (paid > 0) CurrentGame::set_money(CurrentGame::money() - paid);
  return paid;
}

}  // namespace ih
