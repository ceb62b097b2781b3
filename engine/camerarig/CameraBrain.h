#pragma once
// On the main camera: each LateUpdate, after everything has moved, it updates the enabled virtual
// cameras, takes the best one (VirtualCameraRegistry::Best) as live and puts its own transform and the
// Camera's lens there. When the live camera changes it blends from the pose it was showing with
// `defaultBlend` (a cut when there was no camera before). A camera dropped to priority 0 below another
// one therefore hands back with a blend.
#include "engine/camerarig/VirtualCamera.h"
#include "engine/core/Component.h"

namespace ih {

// EaseIn eases into the incoming camera (quick start, soft arrival); EaseOut eases out of the outgoing
// one (soft start); EaseInOut is soft at both ends.
enum class BlendStyle { Cut, EaseInOut, EaseIn, EaseOut, Linear };

struct CameraBlendDefinition {
  BlendStyle style = BlendStyle::EaseInOut;
  float time = 2.f;  // seconds

  CameraBlendDefinition() = default;
  CameraBlendDefinition(BlendStyle s, float t) : style(s), time(t) {}
  // Zero for cuts.
  float BlendTime() const { return style == BlendStyle::Cut ? 0.f : (time > 0.f ? time : 0.f); }
  // Share of the way to the incoming camera at `t` (0..1) of the blend.
  float Evaluate(float t) const;
};

class CameraBrain : public Behaviour {
 public:
  CameraBlendDefinition defaultBlend;
  bool ignoreTimeScale = false;

  VirtualCamera* ActiveVirtualCamera() const { return live_.get(); }
  bool IsBlending() const { return blending_; }
  // Seconds into the running blend, and its length.
  float blendElapsed() const { return blendElapsed_; }
  float blendDuration() const { return blendDuration_; }

  // A short jolt of the picture: the camera shakes by up to `amplitude` world units, dying away over
  // `seconds`. A weaker shake during a stronger one changes nothing. Only the drawn pose shakes; blends
  // and what the virtual cameras see stay steady. Nothing shakes unless `shakeAllowed` (the window turns
  // it on; tests and headless runs keep the camera exactly where the rig puts it).
  void Shake(float amplitude, float seconds);
  // Shakes the brain on the main camera, if there is one.
  static void ShakeMain(float amplitude, float seconds);
  static inline bool shakeAllowed = false;
  float shakeAmplitude() const { return shakeLeft_ > 0.f ? shakeAmplitude_ * Decay() : 0.f; }

  // The frame's work; LateUpdate calls it with the frame time.
  void ManualUpdate(float dt);
  void LateUpdate() override;
  void OnDisable() override;

 private:
  void Apply(const CameraState& s);
  void SetLive(VirtualCamera* c);
  float Decay() const;

  Ref<VirtualCamera> live_;
  Ref<VirtualCamera> from_;   // the outgoing camera while it still exists and is enabled
  CameraState fromState_;     // its last pose (or where a blend was interrupted)
  CameraState shown_;         // what the camera showed last
  bool hasShown_ = false;
  bool blending_ = false;
  float blendElapsed_ = 0.f;
  float blendDuration_ = 0.f;
  CameraBlendDefinition blend_;
  float shakeAmplitude_ = 0.f;
  float shakeSeconds_ = 0.f;
  float shakeLeft_ = 0.f;
  float shakeClock_ = 0.f;
};

}  // namespace ih
