/*
 * Keeps a list of running item moves and advances them frame by frame. MoveObjectTo adds a move
 * and places its first step; Update places the later steps, drops the moves that are over and then
 * runs their callbacks. Duration and curves come from Stacking() and are read again at each step,
 * so a change to the record also reaches moves under way.
 */
#include "arcade/base/SequencerHelper.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(SequencerHelper, Behaviour) {}

SequencerHelper& SequencerHelper::Instance() {
  if (!instance_) {
    GameObject* go = GameObject::Create("SequencerHelper");
    DontDestroyOnLoad(go);
    instance_ = go->AddComponent<SequencerHelper>();
  }
  return *instance_;
}

StackingConfig& SequencerHelper::Stacking() {
  if (!stackingLoaded_) {
    // Set before the load, so a missing record is looked up and warned about once, not at every
    // call.
    stackingLoaded_ = true;
    if (Resources::Exists("StackingConfig")) stacking_ = Resources::Load<StackingConfig>("StackingConfig");
    if (!stacking_) Log::Warning("SequencerHelper: no StackingConfig record; stacks use the built-in timing");
  }
  return stacking_ ? *stacking_ : defaults_;
}

bool SequencerHelper::IsMoving(const ProductItem* item) const {
  return std::any_of(moves_.begin(), moves_.end(), [item](const Move& m) { return m.item.get() == item; });
}

void SequencerHelper::Apply(const Move& m, float t) {
  const StackingConfig& s = const_cast<SequencerHelper*>(this)->Stacking();
  // Clamped, so the curve can't carry the item past either end. The hop is added afterwards and is
  // not clamped: with the defaults, t = 0.5 gives p = 0.5 and the full 0.6 of height.
  const float p = Mathf::Clamp01(s.MoveCurve.Evaluate(t));
  Vector3 at{m.from.x + (m.to.x - m.from.x) * p, m.from.y + (m.to.y - m.from.y) * p,
             m.from.z + (m.to.z - m.from.z) * p};
  if (m.useElevation) at.y += s.ElevationChange.Evaluate(t) * s.MaxElevation;
  Transform& tr = m.item->transform();
  tr.set_localPosition(at);
  if (m.fixRotation) tr.set_localRotation(m.rotation);
}

void SequencerHelper::MoveObjectTo(ProductContainerSequencerBase* seq, ProductItem* item, Vector3 finalLocalPos,
                                   const Quaternion& finalRotation, bool fixRotation, bool useElevation,
                                   std::function<void()> callback, bool overrideCurrent) {
  (void)seq;
  if (!item) return;
  auto running = std::find_if(moves_.begin(), moves_.end(), [item](const Move& m) { return m.item.get() == item; });
  if (running != moves_.end()) {
    if (!overrideCurrent) return;
    moves_.erase(running);
  }
  Move m;
  m.item = item;
  m.from = item->transform().localPosition();
  m.to = finalLocalPos;
  m.rotation = finalRotation;
  m.fixRotation = fixRotation;
  m.useElevation = useElevation;
  m.callback = std::move(callback);
  // The first step is taken at once, as a routine started now would.
  const float duration = Stacking().AnimDuration;
  if (duration > 0) Apply(m, 0.f);
  // The current frame counts as spent. With a duration of 0.3 and frames of 0.2 seconds, the steps
  // fall at t = 0 and t = 2/3, and the next update lands the item.
  m.elapsed = Time::deltaTime();
  moves_.push_back(std::move(m));
}

void SequencerHelper::Update() {
  const float duration = Stacking().AnimDuration;
  finished_.clear();
  // A destroyed item reads empty here; its move goes without its callback, which is what listening to
  // the item's Destroyed event would do, without a listener per move.
  size_t keep = 0;
  for (size_t i = 0; i < moves_.size(); ++i) {
    Move& m = moves_[i];
    if (!m.item) continue;
    // A duration of zero fails this test for every move, so the item lands at once and the
    // division below is never reached.
    if (m.elapsed < duration) {
      Apply(m, m.elapsed / duration);
      m.elapsed += Time::deltaTime();
      // Moves still running slide down over the finished ones, which keeps their order. The check
      // avoids moving an entry onto itself.
      if (keep != i) moves_[keep] = std::move(m);
      ++keep;
      continue;
    }
    Transform& tr = m.item->transform();
    tr.set_localPosition(m.to);
    if (m.fixRotation) tr.set_localRotation(m.rotation);
    if (m.callback) finished_.push_back(std::move(m.callback));
  }
  moves_.erase(moves_.begin() + static_cast<std::ptrdiff_t>(keep), moves_.end());
  // Callbacks run after the list is settled: one may start a new move.
  for (auto& fn : finished_) fn();
  finished_.clear();
}

}  // namespace ih
