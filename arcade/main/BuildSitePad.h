#pragma once
// What the build-site pads have in common: the site they pay for (the nearest Constructor), the money
// still owed, saved under "<key>_money" at every payment, the player stepping on and off, and building the
// site once when nothing is owed. The key of a permanent pad is its constructor's name + "_interactor"
// inside the site's building (Town_Bakery_interactor). How a pad takes its payment is its own routine.
#include <cstdint>
#include <string>

#include "arcade/base/StorableBehaviour.h"
#include "arcade/main/PadPayment.h"

namespace ih {

class Constructor;
class Player;

class BuildSitePad : public StorableBehaviour {
 public:
  int moneyAmount = 0;  // the full price
  float tickDuration = 0.1f;  // the starting interval between two payments, seconds
  int moneyForOneTick = 1;
  RoutineHandle ticker;  // the running payment routine
  bool isInteracting = false;
  Ref<Constructor> mConstructor;

  // The stored amount still owed; moneyAmount until something is stored.
  virtual int requiredMoney();
  // Stores the amount still owed.
  virtual void set_requiredMoney(int value);
  // The nearest Constructor on the pad or above it, looked up once.
  virtual Constructor* constructor();
  // Once: stores 0 as owed, builds the site, lets the pad's building show what now may show, and goes.
  virtual void Build(bool animate);
  // The player stepping on a pad whose site takes payment starts a fresh payment routine; stepping off
  // stops it.
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void OnDisable() override;

  // A permanent pad is keyed by its constructor ("<site>_interactor"): it takes that name at the first read
  // of its key, whoever reads it first, so no early reader can fix the key under the template's name.
  std::string storageKey() override;

  bool isBuilt() const { return built_; }
  // storageKey + "_money", made once (the key is fixed at its first read) so paying frames build no strings.
  const std::string& moneyKey();

 protected:
  // Starts the pad's payment routine for the player object `who` and returns it.
  virtual RoutineHandle StartPayment(GameObject& who) = 0;
  virtual void StopPayment();
  // One line per visit: what the purse paid in.
  virtual void LogPaid();
  // Takes `amount` from the purse (never more than it holds, never below nothing) and returns it.
  int TakeFromPurse(int amount);
  // Pays what `ticks` payments come to, at most what is still owed and what the purse holds.
  void PayTicks(int64_t ticks);

  Ref<Player> payer_;  // the player on the pad, whose stick says whether it stands still
  int paidThisVisit_ = 0;
  bool built_ = false;

 private:
  std::string moneyKey_;
  bool renamed_ = false;
};

}  // namespace ih
