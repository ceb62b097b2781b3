#pragma once
// A money pile of one object per bill slot: slots fill a grid of xLimit rows by zLimit bills per layer,
// moneyFloor layers high, or, with a solid block for the full layers, one layer of loose bills on top
// of the block. Its amount is saved under "MoneyStacker_<building key>_<pile name>_total_money" and read
// at every use. The player standing in its trigger takes 10 at a time, 30 after half a second.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"

namespace ih {

class Player;

class MoneyStackerGeneric : public Behaviour {
 public:
  Ref<Transform> topMoneyLayer;  // the bill slots' parent; the pile's own node by default
  Ref<GameObject> moneyTile;     // optional block drawn for the full layers, one bill in size at scale 1
  Ref<GameObject> moneyTemplate;
  Ref<ParticleSystem> moneyBlast;
  std::vector<Ref<GameObject>> moneyNodes;

  int currencyPerMoneyItem = 5;
  int collectedMoneyAmount = 10;
  int collectedMoneyAfterWait = 30;
  float moneyStackWaitTime = 0.5f;
  int multiplier = 1;
  int moneyFloor = 10;
  int xLimit = 5;
  int zLimit = 10;
  bool xFirst = true;

  std::string _storageKey;
  int _orderedMoneyCount = 0;
  Vector3 moneyIndexVector;
  Vector3 _meshExtents;
  std::vector<Material*> moneyTileMaterials;
  RoutineHandle _moneyCollectRoutine;

  int totalMoney();
  void set_totalMoney(int value);
  const std::string& totalMoneyKey();

  void AddMoney(int money);
  void ReorderMoney();
  Routine CollectMoneyCR();
  void PlayMoneyGenerateAnim(GameObject& bill);
  virtual void PlayMoneyCollectAnim(GameObject& bill, bool onlyBlast);

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

 private:
  void StopCollecting();
  void LogCollected();
  Transform* CollectorTransform() const;

  std::string totalMoneyKey_;
  Ref<Player> collector_;  // runs the collection routine
  int collectedThisVisit_ = 0;
};

}  // namespace ih
