#pragma once
// The build-site pad that wants products as well as money: while the player stands on it, it takes one
// unit of each required product from the carried stack per product tick, and money as the money pads do.
// It shows one row per cost (money first) and builds the site once nothing is owed. Money is saved under
// "<key>_money"; the units still wanted under "<key>" as {"items":[{"productDefinition":"Apple","amount":2}]}.
#include <string>
#include <vector>

#include "arcade/base/ProductDefinitionBase.h"
#include "arcade/base/StorableBehaviour.h"
#include "arcade/main/PadPayment.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ih {

class Constructor;
class Player;

struct RequirementItem {
  Ref<ProductDefinitionBase> productDefinition;
  int amount = 0;  // units still required
};

struct RequirementsSaveData {
  std::vector<RequirementItem> items;
  // Nothing is owed (an empty list owes nothing).
  bool IsCompleted() const;
};

// One cost row: the product's (or money's) icon and how much is still wanted.
class ConstructorItemUI : public Behaviour {
 public:
  Ref<Image> productImage;
  Ref<Text> amountText;

  void Init(Sprite* sprite, int amount);
  void Refresh(int amount);
};

class ConstructorProductInteractor : public StorableBehaviour {
 public:
  Ref<Transform> uiContents;  // the rows' parent
  Ref<ConstructorItemUI> constructorItemUITemplate;
  Ref<Sprite> moneySprite;
  RequirementsSaveData requirements;
  int moneyAmount = 0;
  float tickDuration = 0.1f;
  int moneyForOneTick = 1;
  float productTickDuration = 0.25f;  // seconds between two product takes
  RoutineHandle ticker;
  bool isInteracting = false;
  Ref<Constructor> mConstructor;

  virtual int requiredMoney();
  // Only stores: whether the site is built is the tick's decision.
  virtual void set_requiredMoney(int value);
  virtual Constructor* constructor();
  virtual void Build(bool animate);
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  virtual Routine Tick(GameObject* interactor);

  // A permanent pad is keyed by its constructor ("<site>_interactor"): it takes that name at the first read
  // of its key, whoever reads it first, so no early reader can fix the key under the template's name.
  std::string storageKey() override;

  void Start() override;
  void Load() override;
  void Save() override;
  void Refresh();
  void OnDisable() override;

  bool isBuilt() const { return built_; }
  // storageKey + "_money", made once (the key is fixed at its first read) so paying frames build no strings.
  const std::string& moneyKey() {
    if (moneyKey_.empty()) moneyKey_ = storageKey() + "_money";
    return moneyKey_;
  }

 private:
  void TakeProducts(GameObject* interactor);
  void LogPaid();

  Ref<Player> payer_;  // whose stick decides whether the player stands still
  int paidThisVisit_ = 0;
  int unitsThisVisit_ = 0;
  bool built_ = false;
  std::string moneyKey_;
  bool renamed_ = false;
};

}  // namespace ih
