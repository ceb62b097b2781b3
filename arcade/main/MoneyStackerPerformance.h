#pragma once
// A money pile drawn as at most three scaled blocks (the full layers, the full rows of the top layer and
// the last partial row) whose textures repeat one bill per tile, so a pile of a thousand bills costs three
// objects. Only bills in flight, to the pile (appearPool) or from it (disappearPool), are objects of
// their own. The amount is saved under "<storage key>_moneyAmount" when the pile is permanent.
//
// A scene feeds the pile with AddMoney; the player standing in its trigger takes money in growing
// chunks, each credited to the purse the moment it leaves the pile.
#include <vector>

#include "arcade/base/StorableBehaviour.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"

namespace ih {

class MoneyStackerPerformance : public StorableBehaviour {
 public:
  // Three blocks, each a bill-sized mesh (the first one's size is the bill's) with a renderer.
  std::vector<Ref<GameObject>> moneyTiles;
  Ref<GameObject> singleMoneyTemplate;  // one flying bill
  Ref<Transform> moneySpawnPoint;       // where new bills appear; 10 units above the pile without one

  int currencyPerMoneyItem = 5;  // money per drawn bill
  int maxMoneyAmount = -1;       // -1: no limit
  int xLimit = 5;                // rows per layer
  int zLimit = 10;               // bills per row
  float tickDuration = 1;        // seconds
  int moneyPerTick = 1;
  float moneyTickAcceleration = 2;

  int totalMoney = 0;       // money in the pile
  int totalShownMoney = 0;  // bills the blocks draw
  Vector3 _meshExtents;     // half-size of one bill
  std::vector<std::vector<Material*>> moneyTileMaterials;
  Ref<Transform> appearPool;
  Ref<Transform> disappearPool;
  int currentMoneyPerTick = 0;
  float currentTickDuration = 0;
  bool stopTriggerStay = false;

  virtual void GetMoney(int money);
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

  void Start() override;
  void Load() override;
  void Save() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  void AddMoney(int money);
  void ReorderMoney();
  // Local position of bill `index` (from 1) in the grid: rows of zLimit along x, xLimit rows along z,
  // layers upwards.
  Vector3 MoneyPosition(int index) const;
  void SetAllTiles();
  void SetMoneyTile(int index, int xSize, int ySize, int zSize, float xPos, float yPos, float zPos);

  // Bills flying to the pile and away from it.
  int billsArriving() const;
  int billsLeaving() const;

 private:
  Routine StayCR();
  void SendAway(GameObject& bill);
  Transform* CollectorTransform() const;

  // One log line per visit: what the purse got from this pile, and what is left.
  void LogCollected();

  Ref<Transform> collector_;  // who took money last: the bills fly there
  int collectedThisVisit_ = 0;
};

}  // namespace ih
