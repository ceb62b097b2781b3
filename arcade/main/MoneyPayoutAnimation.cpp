/*
 * Flies a bill in three stages within one coroutine: a burst straight up, a scale punch, then
 * homing on a target that may be moving. Play stores the target and callback and starts Explode,
 * which reports back through the callback when the flight ends, even if the target was lost on the
 * way. flightDuration adds up the same three stages, so a change to their timing must be made in
 * both places.
 */
#include "arcade/main/MoneyPayoutAnimation.h"

#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/tween/Tween.h"

namespace ih {

IH_COMPONENT(MoneyPayoutAnimation, Behaviour) {
  t.Field("_moveCurve", &MoneyPayoutAnimation::_moveCurve);
  t.Field("_explodeCurve", &MoneyPayoutAnimation::_explodeCurve);
  t.Field("_explodeDuration", &MoneyPayoutAnimation::_explodeDuration);
  t.Field("_explodeRadius", &MoneyPayoutAnimation::_explodeRadius);
  t.Field("_explodePunch", &MoneyPayoutAnimation::_explodePunch);
  t.Field("_rotationStrength", &MoneyPayoutAnimation::_rotationStrength);
  t.Field("_rotationVibrato", &MoneyPayoutAnimation::_rotationVibrato);
  t.Field("_rotationRandomness", &MoneyPayoutAnimation::_rotationRandomness);
  t.Field("_explodeDurationFactor", &MoneyPayoutAnimation::_explodeDurationFactor);
  t.Field("_explodeRadiusFactor", &MoneyPayoutAnimation::_explodeRadiusFactor);
  t.Field("_trailRenderer", &MoneyPayoutAnimation::_trailRenderer);
  t.Field("_targetTransform", &MoneyPayoutAnimation::_targetTransform);
}

namespace {
constexpr float kHomingSeconds = 0.3f;
}

void MoneyPayoutAnimation::Play(Transform* target, std::function<void()> callback) {
  _targetTransform = target;
  _finishCallback = std::move(callback);
  // A second Play cuts the first flight short; its callback has already been replaced, so only the
  // latest one is called.
  StopCoroutine(_explodeRoutine);
  _explodeRoutine = StartCoroutine(Explode());
}

Vector3 MoneyPayoutAnimation::ExplosionVector(float radius, bool boostY) {
  (void)boostY;
  // Purely vertical, between half and the full radius: a radius of 2 gives a rise of 1 to 2.
  return {0.f, Random::Range(radius * 0.5f, radius), 0.f};
}

float MoneyPayoutAnimation::flightDuration() const {
  float f = _explodeDuration * _explodeDurationFactor;
  // Burst, punch and homing: a duration of 0.5 with factor 1 gives 0.5 + 0.3 + 0.3 = 1.1 s. The
  // real flight ends slightly later, as its stages finish on frame boundaries.
  return f + f * 0.6f + kHomingSeconds;
}

Routine MoneyPayoutAnimation::Explode() {
  const float f = _explodeDuration * _explodeDurationFactor;
  const Vector3 start = transform().position();
  const float r = _explodeRadius * _explodeRadiusFactor;
  _explosionPoint = ExplosionVector(r, false);
  const Vector3 peak = start + _explosionPoint;
  // Not awaited, so the shaking overlaps the rise and the start of the punch.
  Tweens::ShakeRotation(transform(), f + 0.3f, _rotationStrength, _rotationVibrato, _rotationRandomness, true);

  // The burst samples its curve against the plain duration, so a factor above 1 runs past the curve's
  // end and shows whatever the curve holds there.
  for (float elapsed = 0.f; elapsed < f; elapsed += Time::deltaTime()) {
    transform().set_position(start + (peak - start) * _explodeCurve.Evaluate(elapsed / _explodeDuration));
    co_await Wait::Frame();
  }

  // Awaited, so homing starts only when the punch is over; its strength scales with the bill's
  // current size.
  co_await Tweens::PunchScale(transform(), transform().localScale() * _explodePunch, f * 0.6f, 1, 1.f);

  // Homing: the target may move (a HUD anchor under a moving camera), so it is read every frame. A target
  // that goes away ends the flight where the bill is.
  const Vector3 from = transform().position();
  for (float elapsed = 0.f; elapsed < kHomingSeconds && _targetTransform;) {
    // Waiting for the end of the frame reads the target after that frame's movement.
    co_await Wait::EndOfFrame();
    elapsed += Time::deltaTime();
    if (!_targetTransform) break;
    // The last step can overshoot, 0.31 / 0.3 for instance, and a curve may leave 0..1, so the
    // share is clamped. It blends from the fixed start to where the target is now: 0.5 is halfway
    // to its current place.
    float k = Mathf::Clamp01(_moveCurve.Evaluate(elapsed / kHomingSeconds));
    transform().set_position(from + (_targetTransform->position() - from) * k);
  }

  // Lands exactly on the target, whatever value the curve ends on.
  if (_targetTransform) transform().set_position(_targetTransform->position());
  // Stops leftover tweens before the callback, so none still drives the transform when it runs.
  Tweens::Kill(&transform());
  co_await Wait::EndOfFrame();
  // The trail is still cleared after this call, so the component has to outlive the callback.
  if (_finishCallback) _finishCallback();
  if (_trailRenderer) _trailRenderer->Clear();
}

}  // namespace ih
