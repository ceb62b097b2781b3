#include "app/AutopilotArcade.h"

#include <cmath>
#include <limits>
#include <vector>

#include "arcade/base/ActorDemandJobBase.h"
#include "arcade/base/ActorSupplyJobBase.h"
#include "arcade/base/AllocaterInteractorBase.h"
#include "arcade/base/ProductAllocaterBase.h"
#include "arcade/base/ProductContainerBase.h"
#include "arcade/main/Player.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace ih {

namespace {

float Flat(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Where the figure stands to be served: the middle of the place's player zone.
bool ZoneOf(const ProductAllocaterBase& place, Vector3& at) {
  auto* zone = place.GetComponentInChildren<AllocaterInteractorBase>();
  if (!zone) return false;
  at = zone->transform().position();
  return true;
}

bool IsGenerator(const ProductAllocaterBase& p) { return !p.container && p.supplyJob; }
bool IsShelf(const ProductAllocaterBase& p) { return p.container && p.demandJob; }

bool Handles(const ProductAllocaterBase& p, const ProductDefinitionBase* product) {
  for (const auto& d : p.definitions)
    if (d.get() == product) return true;
  return false;
}

int Room(ProductContainerBase& c) {
  const int cap = c.capacity();
  return cap < 0 ? std::numeric_limits<int>::max() : cap - c.productCount();
}

}  // namespace

void ArcadeGoal::Reset() {
  task_ = Task::None;
  place_ = nullptr;
  lastCount_ = -1;
}

ProductAllocaterBase* ArcadeGoal::ShelfFor(const ProductDefinitionBase* product, Vector3 from) const {
  ProductAllocaterBase* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  Vector3 at;
  for (ProductAllocaterBase* p : FindObjectsOfType<ProductAllocaterBase>()) {
    if (!IsShelf(*p) || !Handles(*p, product) || Room(*p->container) <= 0 || !ZoneOf(*p, at)) continue;
    const float d = Flat(from, at);
    if (d < bestDistance) bestDistance = d, best = p;
  }
  return best;
}

bool ArcadeGoal::StillWanted(ProductContainerBase& stack) const {
  if (!place_) return false;
  if (task_ == Task::Stock) {
    if (Room(*place_->container) <= 0) return false;
    for (const auto& d : place_->definitions)
      if (stack.HasProduct(d.get())) return true;
    return false;
  }
  // Fetch: until the stack is full, or nothing this place makes is wanted any more.
  if (!stack.Available()) return false;
  for (const auto& d : place_->definitions)
    if (ShelfFor(d.get(), spot_)) return true;
  return false;
}

bool ArcadeGoal::Choose(ProductContainerBase& stack) {
  const Vector3 from = stack.transform().position();
  task_ = Task::None;
  place_ = nullptr;
  // Unload first: a carried product some shelf takes.
  for (const auto& item : stack.products) {
    if (!item) continue;
    if (ProductAllocaterBase* shelf = ShelfFor(item->definition.get(), from); shelf && ZoneOf(*shelf, spot_)) {
      task_ = Task::Stock;
      place_ = shelf;
      label_ = Str("town: stock ", shelf->gameObject().name());
      return true;
    }
  }
  // Then fetch what the shelves lack, from the nearest place that makes it.
  if (!stack.Available()) return false;
  float bestDistance = std::numeric_limits<float>::max();
  Vector3 at;
  for (ProductAllocaterBase* p : FindObjectsOfType<ProductAllocaterBase>()) {
    if (!IsGenerator(*p) || !ZoneOf(*p, at)) continue;
    bool wanted = false;
    for (const auto& d : p->definitions) wanted = wanted || ShelfFor(d.get(), at);
    const float d = Flat(from, at);
    if (wanted && d < bestDistance) {
      bestDistance = d;
      place_ = p;
      spot_ = at;
    }
  }
  if (!place_) return false;
  task_ = Task::Fetch;
  label_ = Str("town: fetch from ", place_->gameObject().name());
  return true;
}

bool ArcadeGoal::Plan(const AutopilotView& view, AutopilotIntent& intent) {
  clock_ = view.clock;
  if (!view.walker || !view.walkStick) return false;
  auto* stack = view.walker->GetComponent<ProductContainerBase>();
  if (!stack) return false;

  if (task_ == Task::None || !StillWanted(*stack)) {
    if (!Choose(*stack)) {
      task_ = Task::None;
      return false;
    }
    since_ = lastProgress_ = clock_;
    lastCount_ = stack->productCount();
    Log::Info(Str("autopilot: ", label_));
  }
  if (stack->productCount() != lastCount_) {
    lastCount_ = stack->productCount();
    lastProgress_ = clock_;
  }
  intent.kind = AutopilotIntent::Kind::Walk;
  intent.target = spot_;
  intent.reach = kZoneReach;
  intent.label = label_;
  return true;
}

}  // namespace ih
