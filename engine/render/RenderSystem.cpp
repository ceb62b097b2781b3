/*
 * Gathers what is registered with a world's render system into one RenderFrame and passes it to
 * the installed presenter. OnRender drives this: BuildFrame clears the draw lists, picks a camera
 * and a light, lets renderers and particle systems append their draws, then fills in sky and
 * effects. The same frame object is filled again each time, so sky, ambient colour and effects go
 * back to their defaults before they are set.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Environment.h"
#include "engine/render/Light.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PostProcess.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"

namespace ih {

// Late in every phase: the camera rig and everything else have moved before a frame is built.
IH_WORLD_SYSTEM(RenderSystem, 1000);

// The initialisers run before the body, so previous_ holds the system that was current until now
// and the destructor can bring it back. Quality settings are static and return to their defaults
// with each new system.
RenderSystem::RenderSystem(World& world) : previous_(current_), world_(&world) {
  current_ = this;
  QualitySettings::ResetToDefaults();
}

RenderSystem::~RenderSystem() {
  if (current_ == this) current_ = previous_;
}

RenderSystem* RenderSystem::Current() {
  World* w = World::CurrentOrNull();
  if (!w) return nullptr;
  // The pointer follows the system created last, which need not belong to the current world, so
  // its world is checked first.
  if (current_ && current_->world_ == w) return current_;
  return w->GetSystem<RenderSystem>();
}

void RenderSystem::OnRender() {
  if (!presenter_) return;
  BuildFrame(frame_);
  presenter_(frame_);
}

namespace {
// Goes by the enumerators' numeric order: a Soft light under a Hard quality setting gives Hard.
ShadowQuality Weaker(ShadowQuality a, ShadowQuality b) {
  return static_cast<uint8_t>(a) < static_cast<uint8_t>(b) ? a : b;
}
ShadowQuality FromLight(LightShadows s) {
  switch (s) {
    case LightShadows::None: return ShadowQuality::Off;
    case LightShadows::Hard: return ShadowQuality::Hard;
    case LightShadows::Soft: return ShadowQuality::Soft;
  }
  return ShadowQuality::Off;
}
}  // namespace

void RenderSystem::BuildFrame(RenderFrame& f) {
  f.ClearDraws();

  Camera* cam = Camera::main();
  if (!cam)
    for (Camera* c : cameras_.items())
      if (c) {
        cam = c;
        break;
      }
  if (cam) {
    f.camera = cam->renderCamera();
    f.clearColor = cam->backgroundColor;
  } else {
    f.camera = RenderCamera();
  }

  Light* light = Light::Main();
  if (light) {
    f.light.direction = light->transform().forward();
    f.light.color = light->color;
    f.light.intensity = light->intensity;
    f.light.shadowStrength = Mathf::Clamp01(light->shadowStrength);
    f.shadows = Weaker(FromLight(light->shadows), QualitySettings::shadows);
  } else {
    f.light.intensity = 0.f;
    f.shadows = ShadowQuality::Off;
  }
  f.shadowDistance = QualitySettings::shadowDistance;

  for (Renderer* r : renderers_.items())
    if (r) r->AppendTo(f);
  particlesDrawn_ = 0;
  for (ParticleSystem* p : particles_.items())
    if (p) particlesDrawn_ += p->AppendTo(f);

  f.sky = SkySettings();
  f.ambientColor = RenderFrame().ambientColor;
  if (const Environment* env = Environment::Current()) {
    f.sky.enabled = true;
    f.sky.top = env->skyTop;
    f.sky.horizon = env->skyHorizon;
    f.sky.ground = env->skyGround;
    f.sky.fogColor = env->fogColor;
    f.sky.fogDensity = std::max(0.f, env->fogDensity);
    f.ambientColor = env->ambientColor;
  }

  f.post = PostProcessSettings();
  PostProcessVolume* best = nullptr;
  // Only a strictly higher priority replaces the pick, so among equals the volume registered first
  // wins.
  for (PostProcessVolume* v : volumes_.items())
    if (v && v->profile && (!best || v->priority > best->priority)) best = v;
  if (best) {
    float weight = Mathf::Clamp01(best->weight);
    if (const Bloom* b = best->profile->TryGetSettings<Bloom>(); b && b->active) {
      f.post.bloom = weight > 0.f;
      f.post.bloomIntensity = b->intensity * weight;
      f.post.bloomThreshold = b->threshold;
    }
    if (const Vignette* v = best->profile->TryGetSettings<Vignette>(); v && v->active) {
      f.post.vignetteColor = v->color;
      // Clamped before weighting: intensity 2 at weight 0.5 gives 0.5, whereas clamping the
      // product would give 1.
      f.post.vignetteIntensity = Mathf::Clamp01(v->intensity) * weight;
      f.post.vignetteSmoothness = Mathf::Clamp(v->smoothness, 0.01f, 1.f);
    }
  }
}

}  // namespace ih
