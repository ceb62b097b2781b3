/*
 * Each change of the amount, by AddMoney, GetMoney or Load, ends in ReorderMoney, which compares
 * the bills drawn or flying in with the bills the amount is worth and sends single bills to make
 * up the difference. The amount changes at once and the picture follows: a landing bill raises
 * totalShownMoney, one leaving the blocks lowers it, and both redraw through SetAllTiles. The
 * pools' child counts enter that sum, so a bill's parent is state that must change exactly when
 * its flight does. While the player stays in the trigger, OnTriggerStay and StayCR time the takes
 * through stopTriggerStay.
 */
#include "arcade/main/MoneyStackerPerformance.h"

#include <algorithm>
#include <cmath>

#include "arcade/base/TransformExtensions.h"
#include "arcade/main/MoneyPayoutAnimation.h"
#include "engine/device/Haptics.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/Instantiate.h"
#include "arcade/base/OrvoConfigurableAttribute.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Renderer.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Input.h"
#include "game/CurrentGame.h"
#include "game/Lazy.h"
#include "ui/MainHud.h"

namespace ih {

IH_COMPONENT(MoneyStackerPerformance, StorableBehaviour) {
  // Amounts are designer-tunable per object through FieldsConfig; what the player takes may not be set
  // below 0 (a pile would grow from every take).
  OrvoConfigurableAttribute::Mark(t);
  t.Field("moneyTiles", &MoneyStackerPerformance::moneyTiles);
  t.Field("singleMoneyTemplate", &MoneyStackerPerformance::singleMoneyTemplate);
  t.Field("moneySpawnPoint", &MoneyStackerPerformance::moneySpawnPoint);
  t.Field("currencyPerMoneyItem", &MoneyStackerPerformance::currencyPerMoneyItem);
  t.Field("maxMoneyAmount", &MoneyStackerPerformance::maxMoneyAmount).Minimum(-1);  // -1: no limit
  t.Field("xLimit", &MoneyStackerPerformance::xLimit);
  t.Field("zLimit", &MoneyStackerPerformance::zLimit);
  t.Field("tickDuration", &MoneyStackerPerformance::tickDuration);
  t.Field("moneyPerTick", &MoneyStackerPerformance::moneyPerTick).NotNegative();
  t.Field("moneyTickAcceleration", &MoneyStackerPerformance::moneyTickAcceleration);
  t.Method("AddMoney", &MoneyStackerPerformance::AddMoney);
  t.Method("GetMoney", &MoneyStackerPerformance::GetMoney);
}

namespace {
constexpr float kBillFlightSeconds = 0.3f;

// A bill leaves its pool the moment its flight ends, so a pool's children are exactly the bills in flight.
int CountFlying(const Transform* pool) { return pool ? pool->childCount() : 0; }
}  // namespace

int MoneyStackerPerformance::billsArriving() const { return CountFlying(appearPool.get()); }
int MoneyStackerPerformance::billsLeaving() const { return CountFlying(disappearPool.get()); }

void MoneyStackerPerformance::Start() {
  for (const char* name : {"AppearPool", "DisAppearPool"}) {
    auto* pool = new GameObject(name);
    pool->transform().SetParent(&transform(), false);
    pool->transform().SetLocalPositionAndRotation(Vector3::zero(), Quaternion::identity());
    (std::string(name) == "AppearPool" ? appearPool : disappearPool) = &pool->transform();
  }
  // Every grid position and block offset is a multiple of this half-size, so it is measured while
  // the tile still has its own scale, before SetMoneyTile stretches it.
  if (!moneyTiles.empty() && moneyTiles[0])
    _meshExtents = TransformExtensions::GetLocalBoundsForObject(moneyTiles[0]->transform()).extents();
  moneyTileMaterials.clear();
  for (const Ref<GameObject>& tile : moneyTiles) {
    std::vector<Material*> list;
    if (tile) {
      if (Renderer* r = tile->GetComponentInChildren<Renderer>(true)) list = r->materials();
      tile->SetActive(false);
    }
    // A missing tile gets an empty list, which keeps the indices equal to those of moneyTiles.
    moneyTileMaterials.push_back(std::move(list));
  }
  // Last, because ReorderMoney draws nothing until both pools exist, and the blocks need the bill
  // size and materials gathered above.
  StorableBehaviour::Start();
}

void MoneyStackerPerformance::OnEnable() {
  // A wait cut short by a deactivation must not leave the pile deaf to the player for good.
  stopTriggerStay = false;
}

void MoneyStackerPerformance::OnDisable() { LogCollected(); }

// Leaving the trigger, disabling the pile and taking its last money all end here; zeroing the
// count keeps a second call for the same money silent.
void MoneyStackerPerformance::LogCollected() {
  if (collectedThisVisit_ <= 0) return;
  Log::Info(Str("Money pile ", storageKey(), ": collected ", collectedThisVisit_, ", ", totalMoney, " left"));
  collectedThisVisit_ = 0;
}

void MoneyStackerPerformance::Load() {
  int stored = Prefs::GetInt(storageKey() + "_moneyAmount", 0);
  if (stored < 0) {
    Log::Warning(Str("Money pile '", storageKey(), "': stored amount ", stored, " is negative, the pile starts empty"));
    stored = 0;
  }
  // A cap below the stored amount cuts it: 120 stored with a cap of 100 loads as 100.
  totalMoney = maxMoneyAmount == -1 ? stored : std::min(stored, maxMoneyAmount);
  ReorderMoney();
}

void MoneyStackerPerformance::Save() {
  if (isPermanent) Prefs::SetInt(storageKey() + "_moneyAmount", totalMoney);
}

// What does not fit under the cap is dropped: with a cap of 100 and 98 in the pile, adding 5
// leaves 100.
void MoneyStackerPerformance::AddMoney(int money) {
  const int next = Mathf::SaturatingAdd(totalMoney, money);
  if (maxMoneyAmount == -1 || maxMoneyAmount >= next) {
    totalMoney = next;
  } else if (totalMoney == maxMoneyAmount) {
    return;  // full: nothing changes, nothing is written
  } else {
    totalMoney = maxMoneyAmount;
  }
  Save();
  ReorderMoney();
}

void MoneyStackerPerformance::GetMoney(int money) {
  if (totalMoney <= 0 || money <= 0) return;
  // The last take may be smaller than asked: 8 wanted from a pile of 3 moves 3.
  const int taken = std::min(totalMoney, money);
  totalMoney -= taken;
  // The purse gets exactly what left the pile, now: the bills that fly off are only the picture of it,
  // and a bill's worth does not divide the amount taken.
  CurrentGame::set_money(Mathf::SaturatingAdd(CurrentGame::money(), taken));
  collectedThisVisit_ += taken;
  Haptics::LightTap();
  Save();
  ReorderMoney();
  if (totalMoney == 0) LogCollected();
}

// The index must be at least 1. With 5 rows of 10, bill 63 gives k = 62: layer 1, m = 12, so slot
// 2 of row 1, all counted from 0.
Vector3 MoneyStackerPerformance::MoneyPosition(int index) const {
  const int k = index - 1;
  const int perLayer = std::max(1, xLimit * zLimit);
  const int z = std::max(1, zLimit);
  const int layer = k / perLayer;
  const int m = k % perLayer;
  return {2.f * _meshExtents.x * static_cast<float>(m % z), 2.f * _meshExtents.y * static_cast<float>(layer),
          2.f * _meshExtents.z * static_cast<float>(m / z)};
}

// Splits the shown bills over the three blocks. With 5 rows of 10, 63 bills make 1 full layer,
// then 1 full row and 3 single bills, both lying one layer up, the singles one row further along
// z.
void MoneyStackerPerformance::SetAllTiles() {
  const int s = totalShownMoney;
  const int perLayer = std::max(1, xLimit * zLimit);
  const int z = std::max(1, zLimit);
  const int full = s / perLayer;
  const int rest = s % perLayer;
  const int rows = rest / z;
  const float top = 2.f * _meshExtents.y * static_cast<float>(full);
  SetMoneyTile(0, xLimit, full, zLimit, 0.f, 0.f, 0.f);
  SetMoneyTile(1, rows, 1, zLimit, 0.f, top, 0.f);
  SetMoneyTile(2, 1, 1, rest % z, 0.f, top, 2.f * _meshExtents.z * static_cast<float>(rows));
}

void MoneyStackerPerformance::SetMoneyTile(int index, int xSize, int ySize, int zSize, float xPos, float yPos,
                                           float zPos) {
  if (index < 0 || index >= static_cast<int>(moneyTiles.size()) || !moneyTiles[index]) return;
  GameObject& tile = *moneyTiles[index];
  // An empty part is hidden; this is also how a block disappears when its last bill leaves.
  if (xSize == 0 || ySize == 0 || zSize == 0) {
    tile.SetActive(false);
    return;
  }
  tile.SetActive(true);
  const Vector3 e = _meshExtents;
  const float xs = static_cast<float>(xSize), ys = static_cast<float>(ySize), zs = static_cast<float>(zSize);
  tile.transform().set_localScale({zs, ys, xs});
  // Scaling grows a centred mesh both ways, so it is shifted until its first bill sits on the
  // grid's origin: 10 bills along x put the centre at 9 half-sizes, spanning -1 to 19.
  tile.transform().set_localPosition({e.x * zs - e.x + xPos, e.y * ys - e.y + yPos, e.z * xs - e.z + zPos});
  if (static_cast<size_t>(index) >= moneyTileMaterials.size()) return;
  const std::vector<Material*>& materials = moneyTileMaterials[index];
  const Vector2 tiling[3] = {{zs, xs}, {1.f, ys}, {zs, ys}};
  for (size_t i = 0; i < materials.size() && i < 3; ++i)
    if (materials[i]) materials[i]->SetTextureScale("_BaseMap", tiling[i]);
}

void MoneyStackerPerformance::ReorderMoney() {
  if (!appearPool || !disappearPool) return;  // before the first frame: the pile is drawn once it starts
  const int per = std::max(1, currencyPerMoneyItem);
  // Positive means too many bills, negative too few. Bills flying in count as present, or each
  // call would send them again; those flying out are already off the count. The division drops the
  // remainder: 14 money at 5 a bill is worth 2 bills.
  int n = totalShownMoney + billsArriving() - totalMoney / per;

  for (; n < 0; ++n) {
    if (!singleMoneyTemplate) break;
    GameObject* bill = Instantiate(*singleMoneyTemplate, appearPool.get());
    // The new bill is already a child of appearPool and counts itself: with 3 shown and 1 in
    // flight before it, it heads for place 5.
    const Vector3 goal = MoneyPosition(totalShownMoney + billsArriving());
    if (moneySpawnPoint)
      bill->transform().set_position(moneySpawnPoint->position());
    else
      bill->transform().set_localPosition({0.f, 10.f, 0.f});
    Ref<MoneyStackerPerformance> self(this);
    Tweens::LocalMove(bill->transform(), goal, kBillFlightSeconds).SetTarget(bill).OnComplete([self, bill] {
      // Out of the pool at once: it no longer counts as arriving, even before it is gone.
      bill->transform().SetParent(nullptr, true);
      bill->SetActive(false);
      Destroy(bill);
      // The bill is cleaned up first, so it goes even when the pile has been destroyed during the
      // flight.
      if (!self) return;
      ++self->totalShownMoney;
      self->SetAllTiles();
    });
  }

  for (; n > 0; --n) {
    // Bills still on their way in are turned back first, the last child before the others, so the
    // blocks shrink only when none is left in the air.
    GameObject* bill = appearPool->childCount() > 0 ? &appearPool->children().back()->gameObject() : nullptr;
    if (bill) {
      // Turned back before it landed: it never counts on the pile.
      bill->transform().SetParent(disappearPool.get(), true);
      // The landing tween has to stop, or its callback would add this bill to totalShownMoney and
      // destroy it in the middle of its way out.
      Tweens::Kill(bill);
      Tweens::Kill(&bill->transform());
    } else {
      if (totalShownMoney <= 0 || !singleMoneyTemplate) break;
      bill = Instantiate(*singleMoneyTemplate, disappearPool.get());
      // Placed before the count drops, so the bill starts from the topmost place that the redrawn
      // blocks then give up.
      bill->transform().set_localPosition(MoneyPosition(totalShownMoney));
      --totalShownMoney;
      SetAllTiles();
    }
    SendAway(*bill);
  }
}

Transform* MoneyStackerPerformance::CollectorTransform() const {
  if (collector_) return collector_.get();
  if (GameObject* player = World::Current().FindWithTag("Player")) return &player->transform();
  return nullptr;
}

// Flies the bill to the money counter if it has a payout animation and the counter exists,
// otherwise to the collector; with neither it is removed at once. Each way ends in finish, which
// takes the bill out of disappearPool.
void MoneyStackerPerformance::SendAway(GameObject& bill) {
  GameObject* go = &bill;
  auto finish = [go] {
    go->transform().SetParent(nullptr, true);
    Destroy(go);
  };
  Transform* counter = Lazy::mainHud ? Lazy::mainHud->worldSpaceMoneyTransform.get() : nullptr;
  if (auto* payout = bill.GetComponent<MoneyPayoutAnimation>(); payout && counter) {
    payout->Play(counter, finish);
    return;
  }
  if (Transform* to = CollectorTransform())
    Tweens::Move(bill.transform(), to->position(), kBillFlightSeconds).SetTarget(go).OnComplete(finish);
  else
    finish();
}

void MoneyStackerPerformance::OnTriggerEnter(Collider& other) {
  if (!other.CompareTag("Player")) return;
  collector_ = &other.transform();
  // Every visit starts the ramp anew; OnTriggerStay raises the amount before its first take.
  currentMoneyPerTick = moneyPerTick;
  currentTickDuration = tickDuration;
}

void MoneyStackerPerformance::OnTriggerStay(Collider& other) {
  if (!other.CompareTag("Player") || stopTriggerStay) return;
  collector_ = &other.transform();
  stopTriggerStay = true;
  // With the default values the takes grow 2, 4, 8, 16, 32, 64 and then stay at 100. Rounding up
  // keeps a fractional acceleration from losing its part: 1.5 times 3 gives 5.
  currentMoneyPerTick = static_cast<int>(
      std::ceil(std::min(moneyTickAcceleration * static_cast<float>(currentMoneyPerTick), 100.f)));
  // The smaller of the two: after the first tick every wait is at most 0.05 s.
  currentTickDuration = std::min(0.7f * currentTickDuration, 0.05f);
  GetMoney(currentMoneyPerTick);
  StartCoroutine(StayCR());
}

void MoneyStackerPerformance::OnTriggerExit(Collider& other) {
  if (other.CompareTag("Player")) LogCollected();
}

// Reopens the gate that OnTriggerStay closed, so one take happens per wait however often the
// trigger reports.
Routine MoneyStackerPerformance::StayCR() {
  co_await Wait::Seconds(currentTickDuration);
  stopTriggerStay = false;
}

void MoneyStackerPerformance::Update() {
  if (Input::GetKeyDown(KeyCode::C)) AddMoney(1);
  if (Input::GetKeyDown(KeyCode::V)) AddMoney(5);
  if (Input::GetKeyDown(KeyCode::D)) GetMoney(1);
  if (Input::GetKeyDown(KeyCode::F)) GetMoney(5);
}

}  // namespace ih
