#pragma once
// The pad that buys a build site: while the player stands on it, money flows from the purse into the pad
// in ticks that speed up; when the price is paid the site is built and the pad goes. What is still owed
// is saved under "<key>_money" at every payment, so a half-paid site stays half paid; the key of a
// permanent pad is its constructor's name + "_interactor" inside the site's building (Town_Bakery_interactor).
#include <string>

#include "arcade/base/StorableBehaviour.h"
#include "arcade/main/PadPayment.h"
#include "engine/ui/Text.h"

namespace ih {

class Constructor;
class Player;

class MoneyInteractor : public StorableBehaviour {
 public:
  int moneyAmount = 0;  // the full price
  Ref<Text> moneyText;  // the money still required
  float tickDuration = 0.1f;
  int moneyForOneTick = 1;
  RoutineHandle ticker;
  bool isInteracting = false;
  Ref<Constructor> mConstructor;

  // The stored amount still owed; moneyAmount until something is stored.
  virtual int requiredMoney();
  // Shows and stores the amount; at 0 or below the site is built.
  virtual void set_requiredMoney(int value);
  // The nearest Constructor on the pad or above it, looked up once.
  virtual Constructor* constructor();
  virtual void Build(bool animate);
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  virtual Routine TickMoney();

  // A permanent pad is keyed by its constructor ("<site>_interactor"): it takes that name at the first read
  // of its key, whoever reads it first, so no early reader can fix the key under the template's name.
  std::string storageKey() override;

  void Start() override;
  void Load() override;
  void OnDisable() override;

  bool isBuilt() const { return built_; }
  // storageKey + "_money", made once (the key is fixed at its first read) so paying frames build no strings.
  const std::string& moneyKey() {
    if (moneyKey_.empty()) moneyKey_ = storageKey() + "_money";
    return moneyKey_;
  }

 protected:
  // Takes `amount` from the purse (never more than it holds, never below nothing) and returns it.
  int TakeFromPurse(int amount);
  void StopTicker();
  void LogPaid();

  Ref<Player> payer_;     // runs the payment routine, when the player has a Player
  int paidThisVisit_ = 0;
  bool built_ = false;
  std::string moneyKey_;
  bool renamed_ = false;
};

}  // namespace ih
