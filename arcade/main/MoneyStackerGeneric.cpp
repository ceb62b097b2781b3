#include "arcade/main/MoneyStackerGeneric.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "arcade/base/AllocaterInteractorBase.h"
#include "arcade/base/TransformExtensions.h"
#include "arcade/main/Building.h"
#include "arcade/main/Player.h"
#include "engine/device/Haptics.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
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

namespace ih {

IH_COMPONENT(MoneyStackerGeneric, Behaviour) {
  // Amounts are designer-tunable per object through FieldsConfig; what the player takes may not be set
  // below 0 (a pile would grow from every take).
  OrvoConfigurableAttribute::Mark(t);
  t.Field("topMoneyLayer", &MoneyStackerGeneric::topMoneyLayer);
  t.Field("moneyTile", &MoneyStackerGeneric::moneyTile);
  t.Field("moneyTemplate", &MoneyStackerGeneric::moneyTemplate);
  t.Field("moneyBlast", &MoneyStackerGeneric::moneyBlast);
  t.Field("currencyPerMoneyItem", &MoneyStackerGeneric::currencyPerMoneyItem);
  t.Field("collectedMoneyAmount", &MoneyStackerGeneric::collectedMoneyAmount).NotNegative();
  t.Field("collectedMoneyAfterWait", &MoneyStackerGeneric::collectedMoneyAfterWait).NotNegative();
  t.Field("moneyStackWaitTime", &MoneyStackerGeneric::moneyStackWaitTime);
  t.Field("multiplier", &MoneyStackerGeneric::multiplier).NotNegative();
  t.Field("moneyFloor", &MoneyStackerGeneric::moneyFloor);
  t.Field("xLimit", &MoneyStackerGeneric::xLimit);
  t.Field("zLimit", &MoneyStackerGeneric::zLimit);
  t.Field("xFirst", &MoneyStackerGeneric::xFirst);
  t.Method("AddMoney", &MoneyStackerGeneric::AddMoney);
}

namespace {
constexpr float kCollectStep = 0.1f;  // seconds between two takes

// What the purse gets for `amount` taken from the pile: never negative, never past the int limit.
int Credit(int amount, int multiplier) {
  const int64_t c = static_cast<int64_t>(amount) * static_cast<int64_t>(multiplier);
  return static_cast<int>(std::clamp<int64_t>(c, 0, std::numeric_limits<int>::max()));
}
}

const std::string& MoneyStackerGeneric::totalMoneyKey() {
  // Worked out on first use, so a pile fed before its first frame saves under the right key too.
  if (_storageKey.empty()) {
    Building* building = GetComponentInParent<Building>(true);
    _storageKey = building ? building->storageKey() + "_" + gameObject().name() : gameObject().name();
    totalMoneyKey_ = "MoneyStacker_" + _storageKey + "_total_money";
  }
  return totalMoneyKey_;
}

int MoneyStackerGeneric::totalMoney() {
  const int stored = Prefs::GetInt(totalMoneyKey(), 0);
  return stored < 0 ? 0 : stored;
}

void MoneyStackerGeneric::set_totalMoney(int value) { Prefs::SetInt(totalMoneyKey(), value); }

void MoneyStackerGeneric::AddMoney(int money) {
  set_totalMoney(Mathf::SaturatingAdd(totalMoney(), money));
  ReorderMoney();
}

void MoneyStackerGeneric::Start() {
  totalMoneyKey();
  if (!topMoneyLayer) topMoneyLayer = &transform();
  int layers = moneyFloor;
  if (moneyTile) {
    layers = 1;
    if (topMoneyLayer.get() == &transform()) {
      // The block lifts the loose bills by moving their parent; that must not be the pile itself.
      auto* top = new GameObject("TopMoneyLayer");
      top->transform().SetParent(&transform(), false);
      topMoneyLayer = &top->transform();
    }
    if (Renderer* r = moneyTile->GetComponentInChildren<Renderer>(true)) moneyTileMaterials = r->materials();
  }
  if (moneyTemplate) _meshExtents = TransformExtensions::GetLocalBoundsForObject(moneyTemplate->transform()).extents();

  moneyNodes.clear();
  if (moneyTemplate) {
    const Vector3 e = _meshExtents;
    for (int y = 0; y < layers; ++y)
      for (int row = 0; row < xLimit; ++row)
        for (int slot = 0; slot < zLimit; ++slot) {
          GameObject* bill = Instantiate(*moneyTemplate, topMoneyLayer.get());
          bill->SetActive(false);
          const int c = xFirst ? slot : row;
          const int r = xFirst ? row : slot;
          bill->transform().set_localPosition(
              {2.f * e.x * static_cast<float>(c), 2.f * e.y * static_cast<float>(y), 2.f * e.z * static_cast<float>(r)});
          moneyNodes.push_back(bill);
        }
  }
  ReorderMoney();
}

void MoneyStackerGeneric::ReorderMoney() {
  // The amount, and so the block and the number of loose bills it leaves, is the same however many bills
  // the loop below shows or takes away: it is read and drawn once.
  const int items = totalMoney() / std::max(1, currencyPerMoneyItem);
  int target = items;
  if (moneyTile) {
    const int perLayer = std::max(1, xLimit * zLimit);
    const int full = items / perLayer;
    const Vector3 e = _meshExtents;
    if (topMoneyLayer) topMoneyLayer->set_localPosition({0.f, 2.f * e.y * static_cast<float>(full), 0.f});
    const float zl = static_cast<float>(zLimit), xl = static_cast<float>(xLimit), f = static_cast<float>(full);
    moneyTile->SetActive(full > 0);
    moneyTile->transform().set_localScale({zl, f, xl});
    moneyTile->transform().set_localPosition({e.x * zl - e.x, e.y * f - e.y, e.z * xl - e.z});
    const Vector2 tiling[3] = {{zl, xl}, {1.f, f}, {zl, f}};
    for (size_t i = 0; i < moneyTileMaterials.size() && i < 3; ++i)
      if (moneyTileMaterials[i]) moneyTileMaterials[i]->SetTextureScale("_BaseMap", tiling[i]);
    target = items % perLayer;
  }
  const int slots = static_cast<int>(moneyNodes.size());
  while (target != _orderedMoneyCount) {
    if (target < _orderedMoneyCount) {
      --_orderedMoneyCount;
      GameObject* slot = moneyNodes[static_cast<size_t>(_orderedMoneyCount)].get();
      if (!slot) continue;
      if (moneyTile && items >= _orderedMoneyCount)
        slot->SetActive(false);  // absorbed into the block
      else
        PlayMoneyCollectAnim(*slot, false);
    } else {
      // At most one slot fewer than there are is ever shown.
      if (_orderedMoneyCount >= slots - 1) break;
      if (GameObject* slot = moneyNodes[static_cast<size_t>(_orderedMoneyCount)].get()) {
        slot->SetActive(true);
        PlayMoneyGenerateAnim(*slot);
      }
      ++_orderedMoneyCount;
    }
  }
}

void MoneyStackerGeneric::PlayMoneyGenerateAnim(GameObject& bill) {
  Tweens::Kill(&bill.transform());
  bill.transform().set_localScale(Vector3::zero());
  bill.SetActive(true);
  Tweens::Scale(bill.transform(), 1.f, 0.4f).SetEase(Ease::OutBack);
}

Transform* MoneyStackerGeneric::CollectorTransform() const {
  if (collector_) return &collector_->transform();
  if (Lazy::player) return &Lazy::player->transform();
  return nullptr;
}

void MoneyStackerGeneric::PlayMoneyCollectAnim(GameObject& bill, bool onlyBlast) {
  if (onlyBlast) return;
  Tweens::Kill(&bill.transform());
  bill.SetActive(false);
  Transform* to = CollectorTransform();
  if (!moneyTemplate || !to) return;
  GameObject* flying = Instantiate(*moneyTemplate, bill.transform().position(), bill.transform().rotation());
  Tweens::Move(flying->transform(), to->position() + Vector3(0.f, 1.2f, 0.f), 0.35f).SetEase(Ease::InCubic);
  const Vector3 spin(static_cast<float>(Random::Range(0, 180)), static_cast<float>(Random::Range(0, 180)),
                     static_cast<float>(Random::Range(0, 180)));
  Tweens::Rotate(flying->transform(), spin, 0.5f);
  Tweens::Scale(flying->transform(), 0.f, 0.4f).SetEase(Ease::InBack).OnComplete([flying] { Destroy(flying); });
}

void MoneyStackerGeneric::OnTriggerEnter(Collider& other) {
  GameObject* who = AllocaterInteractorBase::PlayerObject(other);
  Player* player = who ? who->GetComponent<Player>() : nullptr;
  if (!who) return;
  StopCollecting();
  collector_ = player;
  // The routine runs on the player, as the pile's own routines may be cut short by the pile's activators;
  // without a Player component it runs here.
  Behaviour* runner = player ? static_cast<Behaviour*>(player) : this;
  _moneyCollectRoutine = runner->StartCoroutine(CollectMoneyCR());
}

void MoneyStackerGeneric::OnTriggerExit(Collider& other) {
  if (!AllocaterInteractorBase::PlayerObject(other)) return;
  StopCollecting();
  LogCollected();
}

void MoneyStackerGeneric::OnDisable() {
  // A routine on the player must not outlive the pile it takes from.
  StopCollecting();
  LogCollected();
}

void MoneyStackerGeneric::StopCollecting() {
  if (_moneyCollectRoutine.running()) {
    if (collector_) collector_->StopCoroutine(_moneyCollectRoutine);
    StopCoroutine(_moneyCollectRoutine);
  }
  _moneyCollectRoutine = RoutineHandle();
}

void MoneyStackerGeneric::LogCollected() {
  if (collectedThisVisit_ <= 0) return;
  Log::Info(Str("Money pile ", _storageKey, ": collected ", collectedThisVisit_, ", ", totalMoney(), " left"));
  collectedThisVisit_ = 0;
}

Routine MoneyStackerGeneric::CollectMoneyCR() {
  Ref<MoneyStackerGeneric> self(this);
  // Counted in whole steps: ten additions of 0.1 are not exactly one second.
  for (int step = 0; self; ++step) {
    const float elapsed = static_cast<float>(step) * kCollectStep;
    const int total = totalMoney();
    int credited = 0;
    if (collectedMoneyAmount < total) {
      const int chunk = elapsed > moneyStackWaitTime ? collectedMoneyAfterWait : collectedMoneyAmount;
      // Never more than the pile holds: the purse gets what the pile loses.
      const int taken = std::min(chunk, total);
      set_totalMoney(total - taken);
      credited = Credit(taken, multiplier);
      if (moneyBlast) {
        if (Transform* to = CollectorTransform()) moneyBlast->transform().set_position(to->position() + Vector3::up());
        moneyBlast->Play();
      }
      Haptics::LightTap();
      if (totalMoney() <= 0) set_totalMoney(0);
      ReorderMoney();
    } else if (total > 0) {
      credited = Credit(total, multiplier);
      set_totalMoney(0);
      ReorderMoney();
    }
    if (credited > 0) {
      CurrentGame::set_money(Mathf::SaturatingAdd(CurrentGame::money(), credited));
      collectedThisVisit_ += credited;
      if (totalMoney() == 0) LogCollected();
    }
    co_await Wait::Seconds(kCollectStep);
  }
}

void MoneyStackerGeneric::Update() {
  if (Input::GetKeyDown(KeyCode::X)) AddMoney(30);
}

}  // namespace ih
