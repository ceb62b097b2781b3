/*
 * Chooses which virtual camera the real one shows each frame and moves the real camera there.
 * ManualUpdate updates the registered cameras, compares the best with the live one, starts or
 * advances a blend, and hands the resulting pose to Apply, which records it as the start of any
 * later blend. Shake is laid over the transform after that, so it never leaks into a blend.
 */
#include "engine/camerarig/CameraBrain.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/Camera.h"

namespace ih {

IH_ENUM(BlendStyle, {{"Cut", 0}, {"EaseInOut", 1}, {"EaseIn", 2}, {"EaseOut", 3}, {"Linear", 4}});
IH_RECORD(CameraBlendDefinition) {
  t.Field("style", &CameraBlendDefinition::style);
  t.Field("time", &CameraBlendDefinition::time);
}
IH_COMPONENT(CameraBrain, Behaviour) {
  t.Field("defaultBlend", &CameraBrain::defaultBlend);
  t.Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
}

// Cut gives 1 even at t = 0. At t = 0.25 EaseIn gives 1 - 0.75 * 0.75 = 0.4375, EaseOut 0.0625 and
// EaseInOut 0.0625 * 2.5 = 0.15625.
float CameraBlendDefinition::Evaluate(float t) const {
  t = Mathf::Clamp01(t);
  switch (style) {
    case BlendStyle::Cut: return 1.f;
    case BlendStyle::Linear: return t;
    case BlendStyle::EaseInOut: return t * t * (3.f - 2.f * t);
    case BlendStyle::EaseIn: return 1.f - (1.f - t) * (1.f - t);
    case BlendStyle::EaseOut: return t * t;
  }
  return t;
}

void CameraBrain::LateUpdate() { ManualUpdate(ignoreTimeScale ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void CameraBrain::OnDisable() { SetLive(nullptr); }

void CameraBrain::Shake(float amplitude, float seconds) {
  // Written as !(x > 0) so that NaN is refused along with zero and negatives.
  if (!shakeAllowed || !(amplitude > 0.f) || !(seconds > 0.f)) return;
  // Compared with the faded strength: halfway through a shake of 1 that is 0.25, so a new one of
  // 0.3 takes over.
  if (amplitude <= shakeAmplitude()) return;
  shakeAmplitude_ = amplitude;
  shakeSeconds_ = seconds;
  shakeLeft_ = seconds;
}

void CameraBrain::ShakeMain(float amplitude, float seconds) {
  if (Camera* main = Camera::main())
    if (CameraBrain* brain = main->GetComponent<CameraBrain>()) brain->Shake(amplitude, seconds);
}

float CameraBrain::Decay() const {
  float k = shakeSeconds_ > 0.f ? Mathf::Clamp01(shakeLeft_ / shakeSeconds_) : 0.f;
  return k * k;
}

// Keeps liveCount_ in step with the brains showing a camera. Counting the old one down before the
// new one up leaves the count unchanged when both are the same.
void CameraBrain::SetLive(VirtualCamera* c) {
  if (live_ && live_->liveCount_ > 0) --live_->liveCount_;
  live_ = c;
  if (c) ++c->liveCount_;
}

void CameraBrain::ManualUpdate(float dt) {
  VirtualCameraRegistry* reg = VirtualCameraRegistry::Current();
  if (!reg) return;
  for (VirtualCamera* c : reg->cameras()) c->UpdateCameraState(dt);

  VirtualCamera* best = reg->Best();
  // shown_ and hasShown_ are left alone, so a camera that turns up later blends from the last pose
  // shown.
  if (!best) {
    SetLive(nullptr);
    blending_ = false;
    from_ = nullptr;
    return;
  }
  if (best != live_.get()) {
    float length = defaultBlend.BlendTime();
    if (!hasShown_ || length <= 0.f) {
      blending_ = false;
      from_ = nullptr;
    } else {
      // From what is on screen now: the outgoing camera keeps moving while it exists, and a blend that is
      // interrupted continues from wherever it had got to.
      from_ = blending_ ? nullptr : live_.get();
      fromState_ = shown_;
      // A copy, so editing defaultBlend during a blend affects only the next one.
      blend_ = defaultBlend;
      blendElapsed_ = 0.f;
      blendDuration_ = length;
      blending_ = true;
    }
    SetLive(best);
  }

  CameraState out = best->state();
  if (blending_) {
    // The starting frame counts too: with 0.1 s frames and a 1 s linear blend, the first shows 0.1
    // of the way and the fifth 0.5.
    blendElapsed_ += dt > 0.f ? dt : 0.f;
    if (from_ && from_->isActiveAndEnabled()) fromState_ = from_->state();
    // Never divides by zero, as a blend starts only with a length above 0.
    float t = blendElapsed_ / blendDuration_;
    if (t >= 1.f) {
      blending_ = false;
      from_ = nullptr;
    } else {
      float w = blend_.Evaluate(t);
      out.position = Vector3::LerpUnclamped(fromState_.position, out.position, w);
      out.rotation = Quaternion::Slerp(fromState_.rotation, out.rotation, w);
      out.lens.fieldOfView = Mathf::LerpUnclamped(fromState_.lens.fieldOfView, out.lens.fieldOfView, w);
      out.lens.nearClipPlane = Mathf::LerpUnclamped(fromState_.lens.nearClipPlane, out.lens.nearClipPlane, w);
      out.lens.farClipPlane = Mathf::LerpUnclamped(fromState_.lens.farClipPlane, out.lens.farClipPlane, w);
    }
  }
  Apply(out);
  if (shakeLeft_ > 0.f) {
    shakeLeft_ -= dt > 0.f ? dt : 0.f;
    shakeClock_ += dt > 0.f ? dt : 0.f;
    // Two unrelated sines per axis read as a jolt rather than a wobble.
    const float a = shakeAmplitude(), c = shakeClock_;
    const float x = std::sin(c * 71.f) * 0.6f + std::sin(c * 43.f + 1.7f) * 0.4f;
    const float y = std::sin(c * 59.f + 0.5f) * 0.6f + std::sin(c * 31.f + 2.9f) * 0.4f;
    const Vector3 offset = out.rotation * Vector3{x * a, y * a, 0.f};
    transform().SetPositionAndRotation(out.position + offset, out.rotation);
  }
}

void CameraBrain::Apply(const CameraState& s) {
  transform().SetPositionAndRotation(s.position, s.rotation);
  if (Camera* c = GetComponent<Camera>()) {
    c->fieldOfView = s.lens.fieldOfView;
    c->nearClipPlane = s.lens.nearClipPlane;
    c->farClipPlane = s.lens.farClipPlane;
  }
  shown_ = s;
  hasShown_ = true;
}

}  // namespace ih
