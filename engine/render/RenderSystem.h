#pragma once
// The render components' part of the frame loop. Renderers, cameras, lights, particle systems and
// post-processing volumes register here while they are enabled. When the front end installs a
// presenter (window mode), OnRender builds one RenderFrame from the main camera, the first light, every
// registered renderer and particle system, the highest-priority volume and the quality settings, and
// hands it over. Headless there is no presenter and OnRender returns at once.
//
// The frame is kept between frames and only its draw lists are cleared, so a steady scene allocates
// nothing.
#include <functional>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/RenderFrame.h"

namespace ih {

class Renderer;
class RenderSystem;
class Camera;
class Light;
class ParticleSystem;
class PostProcessVolume;
class Environment;

// Where a component is registered: the system of the world it was enabled in, and its slot there.
struct RenderRegistration {
  RenderSystem* system = nullptr;
  int slot = -1;
};

// Registration order is kept; removal leaves a hole that is squeezed out later, so enabling and
// disabling stay cheap with thousands of entries.
template <typename T>
class SlotList {
 public:
  void Add(T* item, int& slot) {
    if (slot >= 0) return;
    slot = static_cast<int>(items_.size());
    items_.push_back(item);
    slots_.push_back(&slot);
  }
  void Remove(T* item, int& slot) {
    if (slot < 0 || static_cast<size_t>(slot) >= items_.size() || items_[slot] != item) {
      slot = -1;
      return;
    }
    items_[slot] = nullptr;
    slots_[slot] = nullptr;
    slot = -1;
    if (++holes_ > 32 && holes_ * 4 > items_.size()) Compact();
  }
  // May contain nulls.
  const std::vector<T*>& items() const { return items_; }
  size_t count() const { return items_.size() - holes_; }

 private:
  void Compact() {
    size_t w = 0;
    for (size_t r = 0; r < items_.size(); ++r) {
      if (!items_[r]) continue;
      items_[w] = items_[r];
      slots_[w] = slots_[r];
      *slots_[w] = static_cast<int>(w);
      ++w;
    }
    items_.resize(w);
    slots_.resize(w);
    holes_ = 0;
  }
  std::vector<T*> items_;
  std::vector<int*> slots_;
  size_t holes_ = 0;
};

class RenderSystem final : public WorldSystem {
 public:
  explicit RenderSystem(World& world);
  ~RenderSystem() override;
  // The current world's; null when there is no world.
  static RenderSystem* Current();

  // Draws a built frame (the window loop installs one). Empty means headless.
  using Presenter = std::function<void(const RenderFrame&)>;
  void SetPresenter(Presenter presenter) { presenter_ = std::move(presenter); }
  bool hasPresenter() const { return static_cast<bool>(presenter_); }

  void OnRender() override;
  // Fills `frame` from the scene as it is now (tests call this without a window).
  void BuildFrame(RenderFrame& frame);
  // The frame OnRender built last.
  const RenderFrame& frame() const { return frame_; }

  // Components call these from OnEnable / OnDisable; Unregister goes to the world they registered in.
  template <typename T>
  static void Register(T& component, RenderRegistration& reg) {
    if (reg.system) return;
    if (RenderSystem* s = Current()) {
      reg.system = s;
      s->ListFor(component).Add(&component, reg.slot);
    }
  }
  template <typename T>
  static void Unregister(T& component, RenderRegistration& reg) {
    if (reg.system) reg.system->ListFor(component).Remove(&component, reg.slot);
    reg.system = nullptr;
  }

  const SlotList<Renderer>& renderers() const { return renderers_; }
  const SlotList<Camera>& cameras() const { return cameras_; }
  const SlotList<Light>& lights() const { return lights_; }
  const SlotList<ParticleSystem>& particleSystems() const { return particles_; }
  const SlotList<PostProcessVolume>& volumes() const { return volumes_; }
  const SlotList<Environment>& environments() const { return environments_; }
  // Billboards the last built frame took from particle systems (what the detail setting thins out).
  int particlesDrawn() const { return particlesDrawn_; }

 private:
  SlotList<Renderer>& ListFor(Renderer&) { return renderers_; }
  SlotList<Camera>& ListFor(Camera&) { return cameras_; }
  SlotList<Light>& ListFor(Light&) { return lights_; }
  SlotList<ParticleSystem>& ListFor(ParticleSystem&) { return particles_; }
  SlotList<PostProcessVolume>& ListFor(PostProcessVolume&) { return volumes_; }
  SlotList<Environment>& ListFor(Environment&) { return environments_; }

  // Camera::main() and every enable go through Current(); a pointer saves the search of the world's systems.
  static inline RenderSystem* current_ = nullptr;
  RenderSystem* previous_ = nullptr;
  World* world_ = nullptr;
  Presenter presenter_;
  RenderFrame frame_;
  SlotList<Renderer> renderers_;
  SlotList<Camera> cameras_;
  SlotList<Light> lights_;
  SlotList<ParticleSystem> particles_;
  SlotList<PostProcessVolume> volumes_;
  SlotList<Environment> environments_;
  int particlesDrawn_ = 0;
};

}  // namespace ih
