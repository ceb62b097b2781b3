/*
 * Keeps ready-made copies of particle effects, one pool per effect kind, and replays them instead
 * of making new ones during play. Awake fills the pools from the table and publishes it in
 * Instance; callers use the static Play, which hands over to PlayEffect to pick a copy, restart it
 * and shake the camera. Update later ends the copies that were given a time limit. Pools refer to
 * their rows by index, so `effects` must keep its order after Awake.
 */
#include "game/GameEffects.h"

#include <algorithm>

#include "engine/camerarig/CameraBrain.h"
#include "engine/camerarig/VirtualCamera.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/Instantiate.h"
#include "engine/render/ParticleSystem.h"
#include "game/Lazy.h"

namespace ih {

// The numbers must match the order of the enumerators in the header.
IH_ENUM(EffectKind, {{"PickupBurst", 0}, {"Landing", 1}, {"PlayerHit", 2}, {"Wreck", 3}});

IH_RECORD(EffectEntry) {
  t.Field("kind", &EffectEntry::kind);
  t.Field("effectTemplate", &EffectEntry::effectTemplate);
  t.Field("poolSize", &EffectEntry::poolSize).Minimum(1);
  t.Field("shake", &EffectEntry::shake).NotNegative();
  t.Field("shakeSeconds", &EffectEntry::shakeSeconds).NotNegative();
  t.Field("shakeRadius", &EffectEntry::shakeRadius).NotNegative();
}

IH_COMPONENT(GameEffects, Behaviour) { t.Field("effects", &GameEffects::effects); }

namespace {
constexpr int kMaxPool = 32;
}

void GameEffects::Awake() {
  Instance = this;
  pools_.clear();
  pools_.reserve(effects.size());
  for (size_t i = 0; i < effects.size(); ++i) {
    const EffectEntry& e = effects[i];
    if (!e.effectTemplate) {
      Log::Error(Str(gameObject().name(), ": GameEffects.effects[", i, "] has no effectTemplate"));
      continue;
    }
    // Rows without a template never get a pool, so they do not block a later row of the same kind.
    if (PoolFor(e.kind)) {
      Log::Warning(Str(gameObject().name(), ": GameEffects.effects[", i, "] repeats a kind; the first entry is used"));
      continue;
    }
    Pool& pool = pools_.emplace_back();
    pool.entry = i;
    // A poolSize of 100 asks for 32 copies; a 0 set from code still asks for one.
    const int count = std::clamp(e.poolSize, 1, kMaxPool);
    pool.copies.reserve(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
      GameObject* made = Instantiate(*e.effectTemplate, &transform());
      if (!made) break;
      Copy& c = pool.copies.emplace_back();
      c.object = made;
      for (ParticleSystem* p : made->GetComponentsInChildren<ParticleSystem>(true)) {
        p->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
        c.systems.emplace_back(p);
      }
    }
  }
}

void GameEffects::OnDestroy() {
  // Another table may have taken Instance over in its own Awake, and must then stay published.
  if (Instance.get() == this) Instance = nullptr;
}

GameEffects::Pool* GameEffects::PoolFor(EffectKind kind) {
  for (Pool& p : pools_)
    if (effects[p.entry].kind == kind) return &p;
  return nullptr;
}
const GameEffects::Pool* GameEffects::PoolFor(EffectKind kind) const {
  return const_cast<GameEffects*>(this)->PoolFor(kind);
}

// A system that is gone counts as finished, so a copy with no systems left is never busy.
bool GameEffects::Busy(const Copy& c) {
  for (const Ref<ParticleSystem>& p : c.systems)
    if (p && p->IsAlive()) return true;
  return false;
}

int GameEffects::BusyCount(EffectKind _kind) const {
  const Pool* pool = PoolFor(_kind);
  if (!pool) return 0;
  return static_cast<int>(std::count_if(pool->copies.begin(), pool->copies.end(), Busy));
}

GameObject* GameEffects::Play(EffectKind _kind, Vector3 _pos, float _seconds) {
  if (!Instance) return nullptr;
  return Instance->PlayEffect(_kind, _pos, _seconds);
}

GameObject* GameEffects::PlayEffect(EffectKind _kind, Vector3 _pos, float _seconds) {
  Pool* pool = PoolFor(_kind);
  if (!pool || pool->copies.empty()) return nullptr;
  // A free copy if there is one, else the one played longest ago.
  size_t pick = pool->next;
  // With 4 copies, next at 2 and copies 2 and 3 busy, the scan tries 2, 3, 0, picks 0 and moves
  // next to 1. With all four busy, pick stays 2 and next becomes 3.
  for (size_t i = 0; i < pool->copies.size(); ++i) {
    size_t k = (pool->next + i) % pool->copies.size();
    if (!Busy(pool->copies[k])) {
      pick = k;
      break;
    }
  }
  pool->next = (pick + 1) % pool->copies.size();
  Copy& c = pool->copies[pick];
  if (!c.object) return nullptr;
  c.object->transform().set_position(_pos);
  for (const Ref<ParticleSystem>& p : c.systems) {
    if (!p) continue;
    // A copy taken while busy must lose its old particles before it starts afresh at the new
    // place.
    p->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
    p->Play(false);
  }
  // This also replaces a limit left from the copy's previous play. Played at 10 s for 2 s, it
  // stops at 12 s.
  c.stopAt = _seconds > 0.f ? Time::time() + _seconds : -1.f;
  ShakeFor(effects[pool->entry], _pos);
  return c.object.get();
}

void GameEffects::ShakeFor(const EffectEntry& e, Vector3 at) const {
  if (!(e.shake > 0.f)) return;
  float amplitude = e.shake;
  if (e.shakeRadius > 0.f) {
    const Transform* focus = Lazy::mainVcam && Lazy::mainVcam->follow ? Lazy::mainVcam->follow.get() : nullptr;
    if (!focus) return;
    // A shake of 0.4 with radius 20, played 5 units from the followed object, gives 0.4 * 0.75 =
    // 0.3; from 20 units on it gives 0.
    amplitude *= Mathf::Clamp01(1.f - Vector3::Distance(focus->position(), at) / e.shakeRadius);
  }
  CameraBrain::ShakeMain(amplitude, e.shakeSeconds);
}

void GameEffects::Update() {
  const float now = Time::time();
  for (Pool& pool : pools_)
    for (Copy& c : pool.copies) {
      if (c.stopAt < 0.f || now < c.stopAt) continue;
      // Reset first, so the stop is sent once per play and not again on every later frame.
      c.stopAt = -1.f;
      for (const Ref<ParticleSystem>& p : c.systems)
        if (p) p->Stop(false);
    }
}

}  // namespace ih
