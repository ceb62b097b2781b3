#pragma once
// The player's carried stack: a carried stack that taps the phone on every change and, with `isLeaning`,
// trails backwards while the player walks, the higher items the more.
#include "arcade/main/CarryProductSequencer.h"

namespace ih {

class Player;

class PlayerCarryProductSequencer : public CarryProductSequencer {
 public:
  bool isLeaning = false;

  void Reorder() override;
  void FixedUpdate() override;

 private:
  Ref<Player> player_;  // whose speed leans the stack; looked up until found, not every physics step
};

}  // namespace ih
