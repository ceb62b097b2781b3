/*
 * Runs the shared part of a pad's life. Stepping on starts the payment routine supplied by the
 * derived pad; stepping off, disabling or building stops it. The amount owed lives in Prefs rather
 * than in a member, so each payment reads it, takes from the purse and writes back the rest.
 * `paidThisVisit_` gathers the payments until LogPaid reports and clears them.
 */
#include "arcade/main/BuildSitePad.h"

#include <algorithm>

#include "arcade/base/AllocaterInteractorBase.h"
#include "arcade/base/BehaviourExtensions.h"
#include "arcade/base/BuildingBase.h"
#include "arcade/base/OrvoConfigurableAttribute.h"
#include "arcade/main/Constructor.h"
#include "arcade/main/Player.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(BuildSitePad, StorableBehaviour) {
  // Prices and amounts are designer-tunable per object through FieldsConfig; neither may be set below 0.
  OrvoConfigurableAttribute::Mark(t);
  t.Field("moneyAmount", &BuildSitePad::moneyAmount).NotNegative();
  t.Field("tickDuration", &BuildSitePad::tickDuration);
  t.Field("moneyForOneTick", &BuildSitePad::moneyForOneTick).NotNegative();
}

Constructor* BuildSitePad::constructor() {
  // Only a found constructor is kept; while there is none, each call searches again.
  if (!mConstructor) mConstructor = GetComponentInParent<Constructor>(true);
  return mConstructor.get();
}

int BuildSitePad::requiredMoney() { return Prefs::GetInt(moneyKey(), moneyAmount); }

void BuildSitePad::set_requiredMoney(int value) { Prefs::SetInt(moneyKey(), value); }

std::string BuildSitePad::storageKey() {
  if (isPermanent && !renamed_) {
    // Set before the lookup, so the rename is tried once even when no constructor is found.
    renamed_ = true;
    if (Constructor* c = constructor()) BehaviourExtensions::SetName(gameObject(), c->gameObject().name() + "_interactor");
  }
  return StorableBehaviour::storageKey();
}

const std::string& BuildSitePad::moneyKey() {
  // Goes through storageKey() so that a permanent pad is renamed before its key is used.
  if (moneyKey_.empty()) moneyKey_ = storageKey() + "_money";
  return moneyKey_;
}

void BuildSitePad::Build(bool animate) {
  // Once: a second call in the same frame (the pad goes only at its end) would build the site twice.
  if (built_) return;
  built_ = true;
  Prefs::SetInt(moneyKey(), 0);
  // Comes after the 0 is stored, so the last visit's line reads "0 still required".
  LogPaid();
  Log::Info(Str("Pad ", storageKey(), ": built (", moneyKey(), " = 0)"));
  if (Constructor* c = constructor()) c->Build(animate);
  if (BuildingBase* building = parentBuilding()) building->RefreshConstructors();
  isInteracting = false;
  StopPayment();
  Destroy(&gameObject());
}

void BuildSitePad::OnTriggerEnter(Collider& other) {
  GameObject* who = AllocaterInteractorBase::PlayerObject(other);
  // A built pad lives on until the frame ends, so it must not start taking money again.
  if (!who || built_) return;
  Constructor* c = constructor();
  if (!c || !c->available) return;
  isInteracting = true;
  // A second enter without an exit would otherwise leave two routines paying at once.
  StopPayment();
  payer_ = who->GetComponent<Player>();
  ticker = StartPayment(*who);
}

void BuildSitePad::OnTriggerExit(Collider& other) {
  if (!AllocaterInteractorBase::PlayerObject(other)) return;
  isInteracting = false;
  StopPayment();
  LogPaid();
}

void BuildSitePad::OnDisable() {
  // The routine may run on the player: it must not go on paying a pad that is hidden or gone.
  isInteracting = false;
  StopPayment();
  LogPaid();
}

void BuildSitePad::StopPayment() {
  StopCoroutine(ticker);
  ticker = RoutineHandle();
}

int BuildSitePad::TakeFromPurse(int amount) {
  const int paid = PadPayment::TakeFromPurse(amount);
  paidThisVisit_ += paid;
  return paid;
}

void BuildSitePad::PayTicks(int64_t ticks) {
  const int required = requiredMoney();
  const int paid = TakeFromPurse(PadPayment::Amount(ticks, moneyForOneTick, required));
  // Only what the purse really gave is deducted: with 30 owed, 20 asked for and 12 paid, 18 is
  // stored. Reaching 0 doesn't build the site here.
  set_requiredMoney(required - paid);
}

void BuildSitePad::LogPaid() {
  // Already zero after a report, so the OnDisable that follows an exit or Build writes no second
  // line.
  if (paidThisVisit_ <= 0) return;
  Log::Info(Str("Pad ", storageKey(), ": paid ", paidThisVisit_, ", ", std::max(requiredMoney(), 0), " still required"));
  paidThisVisit_ = 0;
}

}  // namespace ih
