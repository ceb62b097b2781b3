#pragma once
// The payment clock the money pads share: while the player stands still the interval between two
// payments shrinks by 5 % a frame (towards one payment a frame); the ticks that are due are paid at once.
#include <cstdint>

namespace ih {

class Player;

struct PadPayment {
  float timer = 0.f;
  float interval = 0.f;

  void Reset(float tickDuration) {
    timer = 0.f;
    interval = tickDuration;
  }
  // One frame of `dt` standing still: time counts and the interval shrinks.
  void Still(float dt);
  // Ticks due now (0 when the timer has not reached the interval); takes them off the timer.
  int64_t TakeTicks();

  // Whether the player's stick is at rest (true without a player or a stick: nothing steers).
  static bool StandsStill(const Player* player);
  // What a payment of `ticks` × `perTick` comes to: at most what is still required, never below 0.
  static int Amount(int64_t ticks, int perTick, int required);
  // Takes `amount` from the purse, never more than it holds and nothing from an empty or overdrawn one;
  // returns what was taken.
  static int TakeFromPurse(int amount);
};

}  // namespace ih
