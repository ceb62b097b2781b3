#pragma once
// The flight of one bill from a money pile to the money counter: it bursts up a little, swells, then
// homes in on the target (following it as it moves) and reports when it has arrived.
//
//   bill->Play(Lazy::mainHud->worldSpaceMoneyTransform.get(), [bill] { Destroy(&bill->gameObject()); });
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/math/AnimationCurve.h"
#include "engine/render/TrailRenderer.h"

namespace ih {

class MoneyPayoutAnimation : public Behaviour {
 public:
  // Both over 0..1: how far along the way to the target, and how high up the burst (1 = the peak).
  AnimationCurve _moveCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);
  AnimationCurve _explodeCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);
  float _explodeDuration = 0.25f;  // seconds of the burst, before the factor
  float _explodeRadius = 1.5f;     // world units; the peak is between half of it and all of it above the start
  float _explodePunch = 1.3f;
  float _rotationStrength = 60;  // degrees
  int _rotationVibrato = 10;
  float _rotationRandomness = 10;
  float _explodeDurationFactor = 1;
  float _explodeRadiusFactor = 1;
  Ref<TrailRenderer> _trailRenderer;

  Ref<Transform> _targetTransform;
  Vector3 _explosionPoint;
  RoutineHandle _explodeRoutine;
  std::function<void()> _finishCallback;

  void Play(Transform* target, std::function<void()> callback);
  Routine Explode();
  // Straight up by a random height in [radius / 2, radius]; boostY is not used.
  static Vector3 ExplosionVector(float radius, bool boostY);

  // Seconds from the start of a flight to its arrival: burst, swell and the 0.3 s homing.
  float flightDuration() const;
};

}  // namespace ih
