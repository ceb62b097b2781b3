#pragma once
// The money pad with a fill bar: it keeps taking money while the player is on it, moving or not, taps
// at every payment, and shakes red when the purse runs dry.
#include "arcade/main/MoneyInteractor.h"
#include "engine/ui/Image.h"

namespace ih {

class MoneyInteractorAlternativeAnimated : public MoneyInteractor {
 public:
  Ref<Image> fillImage;  // filled by the share already paid
  Ref<Image> _bg, _icon, _frame;
  Ref<Text> inventoryAmountText;
  RoutineHandle shakeRoutine;

  void set_requiredMoney(int value) override;
  void Start() override;
  void Load() override;
  Routine TickMoney() override;

  // Nothing while a shake runs.
  void ShakeConstructionSite(bool shakeColor, float lifetime, float freq);
  Routine ShakeConstructionSiteRoutine(bool shakeColor, float lifetime, float freq);

  // Paid share of the price, 0..1 (all of it for a pad with no price).
  float paidFraction(int required) const;
};

}  // namespace ih
