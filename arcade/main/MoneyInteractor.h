#pragma once
// The pad that buys a build site: while the player stands still on it, money flows from the purse into
// the pad in ticks that speed up; when the price is paid the site is built and the pad goes. What is still
// owed is saved at every payment, so a half-paid site stays half paid.
#include "arcade/main/BuildSitePad.h"
#include "engine/ui/Text.h"

namespace ih {

class MoneyInteractor : public BuildSitePad {
 public:
  Ref<Text> moneyText;  // the money still required

  // Shows and stores the amount; at 0 or below the site is built.
  void set_requiredMoney(int value) override;
  // Run by the player on the pad: pays only while the stick is at rest.
  virtual Routine TickMoney();

  void Start() override;
  void Load() override;

 protected:
  // On the player, as the pad asks; a figure without a Player pays through the pad itself.
  RoutineHandle StartPayment(GameObject& who) override;
  void ShowRequired(int value);
};

}  // namespace ih
