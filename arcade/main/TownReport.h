#pragma once
// One line about the town when a run starts and when it ends: the purse, the built sites, what the
// saved containers hold and the money lying in the piles, so two runs can be compared from their logs.
#include <string>

#include "engine/core/Component.h"
#include "engine/routine/Routine.h"

namespace ih {

class TownReport : public Behaviour {
 public:
  void Start() override;
  void OnApplicationQuit() override;

  // "money 40; built Orchard, Bakery; AppleShelf 6 Apple; ApplePile 12"
  static std::string Describe();

 private:
  Routine StartReportCR();
};

}  // namespace ih
