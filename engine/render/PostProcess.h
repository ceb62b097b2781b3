#pragma once
// Full-screen effects: a volume component holding a profile (an asset record) with a list of effect
// settings. The renderer draws bloom and vignette from the highest-priority enabled volume.
//
//   {"type": "PostProcessProfile", "settings": [
//      {"type": "Bloom", "intensity": 1.5, "threshold": 1},
//      {"type": "Vignette", "color": [0, 0, 0, 1], "intensity": 0.35}]}
//
// A volume works on its own copy of the profile, made when it wakes, so game code may change effects
// (switch bloom, tint the vignette) without touching the asset other scenes load.
#include <memory>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/RenderSystem.h"

namespace ih {

class PostProcessEffectSettings {
 public:
  virtual ~PostProcessEffectSettings() = default;
  bool active = true;
  // A copy of the same concrete type.
  virtual std::unique_ptr<PostProcessEffectSettings> Clone() const = 0;
};

class Bloom : public PostProcessEffectSettings {
 public:
  float intensity = 1.f;
  float threshold = 1.f;  // linear brightness where the glow starts
  std::unique_ptr<PostProcessEffectSettings> Clone() const override { return std::make_unique<Bloom>(*this); }
};

class Vignette : public PostProcessEffectSettings {
 public:
  Color color = Color::black();
  float intensity = 0.45f;   // 0..1
  float smoothness = 0.2f;   // 0.01..1
  std::unique_ptr<PostProcessEffectSettings> Clone() const override { return std::make_unique<Vignette>(*this); }
};

template <>
struct ValueTraits<std::unique_ptr<PostProcessEffectSettings>> {
  static ValueKind Kind() { return ValueKind::Other; }
  static std::string Name() { return "post-processing effect"; }
  static void Read(const Json& j, void* dst, ReadContext& ctx);
  static void Write(const void* src, Json& out);
  static void Copy(const void* src, void* dst, const CloneMap* map);
};

class PostProcessProfile : public AssetRecord {
 public:
  std::vector<std::unique_ptr<PostProcessEffectSettings>> settings;

  // The first effect of type T, or null.
  template <typename T>
  T* TryGetSettings() const {
    for (const auto& s : settings)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  template <typename T>
  bool TryGetSettings(T*& out) const {
    out = TryGetSettings<T>();
    return out != nullptr;
  }
  template <typename T>
  bool HasSettings() const {
    return TryGetSettings<T>() != nullptr;
  }
  // Adds an effect of type T (or returns the one there is).
  template <typename T>
  T* AddSettings() {
    if (T* t = TryGetSettings<T>()) return t;
    settings.push_back(std::make_unique<T>());
    return static_cast<T*>(settings.back().get());
  }
  std::unique_ptr<PostProcessProfile> CreateInstance() const;
};

class PostProcessVolume : public Behaviour {
 public:
  // After Awake: the volume's own copy of the profile the data named.
  Ref<PostProcessProfile> profile;
  bool isGlobal = true;
  float weight = 1.f;     // 0..1, scales the effects
  float priority = 0.f;   // the highest enabled volume is the one drawn

  // The asset the copy was made from (the profile itself before Awake).
  PostProcessProfile* sharedProfile() const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void MakeOwnProfile();
  std::unique_ptr<PostProcessProfile> own_;
  Ref<PostProcessProfile> shared_;
  RenderRegistration reg_;
};

}  // namespace ih
