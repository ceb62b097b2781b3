#pragma once
// The build-site pad that wants products as well as money: while the player stands on it, it takes one
// unit of each required product from the carried stack per product tick, and money as the money pads do.
// It shows one row per cost (money first) and builds the site once nothing is owed. Money is saved under
// "<key>_money"; the units still wanted under "<key>" as {"items":[{"productDefinition":"Apple","amount":2}]}.
#include <string>
#include <vector>

#include "arcade/base/ProductDefinitionBase.h"
#include "arcade/main/BuildSitePad.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ih {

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

class ConstructorProductInteractor : public BuildSitePad {
 public:
  Ref<Transform> uiContents;  // the rows' parent
  Ref<ConstructorItemUI> constructorItemUITemplate;
  Ref<Sprite> moneySprite;
  RequirementsSaveData requirements;
  float productTickDuration = 0.25f;  // seconds between two product takes

  // Run by the pad while the player stands on it; builds the site once nothing is owed.
  virtual Routine Tick(GameObject* interactor);

  void Start() override;
  void Load() override;
  void Save() override;
  void Refresh();

 protected:
  RoutineHandle StartPayment(GameObject& who) override;
  // Every routine the pad runs.
  void StopPayment() override;
  void LogPaid() override;

 private:
  void TakeProducts(GameObject* interactor);

  int unitsThisVisit_ = 0;
};

}  // namespace ih
