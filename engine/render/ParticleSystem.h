#pragma once
// Particle effects simulated in the frame loop on game time (headless too) and drawn as billboards.
//
//   {"type": "ParticleSystem", "duration": 1, "looping": false, "startLifetime": [0.4, 0.8],
//    "startSpeed": 6, "startSize": [0.2, 0.5], "startColor": {"min": "#FFC040", "max": "#FF6010"},
//    "rateOverTime": 0, "bursts": [{"time": 0, "count": 40}], "gravityModifier": 1,
//    "shape": {"shapeType": "Hemisphere", "radius": 0.5}, "stopAction": "Destroy",
//    "colorOverLifetime": [{"time": 0, "color": "#FFFFFF"}, {"time": 1, "color": "#402010"}]}
//
// A range is a number (constant) or [min, max] (random between the two); a colour range is a colour or
// {"min": colour, "max": colour}. Shapes emit along their local +z (cone, box) or outwards (sphere;
// the hemisphere is the +z half).
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Random.h"
#include "engine/render/Material.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"

namespace ih {

struct MinMaxFloat {
  float min = 0.f, max = 0.f;
  MinMaxFloat() = default;
  MinMaxFloat(float constant) : min(constant), max(constant) {}  // NOLINT: a constant reads naturally
  MinMaxFloat(float lo, float hi) : min(lo), max(hi) {}
  float Sample(Rng& rng) const { return min == max ? min : min + (max - min) * rng.NextFloat01(); }
};
struct MinMaxColor {
  Color min = Color::white(), max = Color::white();
  MinMaxColor() = default;
  MinMaxColor(Color constant) : min(constant), max(constant) {}  // NOLINT
  MinMaxColor(Color lo, Color hi) : min(lo), max(hi) {}
  Color Sample(Rng& rng) const { return min == max ? min : Color::Lerp(min, max, rng.NextFloat01()); }
};
template <>
struct ValueTraits<MinMaxFloat> {
  static ValueKind Kind() { return ValueKind::Other; }
  static std::string Name() { return "number or [min, max]"; }
  static void Read(const Json& j, void* dst, ReadContext& ctx);
  static void Write(const void* src, Json& out);
};
template <>
struct ValueTraits<MinMaxColor> {
  static ValueKind Kind() { return ValueKind::Other; }
  static std::string Name() { return "colour or {min, max}"; }
  static void Read(const Json& j, void* dst, ReadContext& ctx);
  static void Write(const void* src, Json& out);
};

enum class ParticleShapeType { Sphere, Hemisphere, Cone, Box };
enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemStopAction { None, Disable, Destroy };
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

struct ParticleShape {
  bool enabled = true;  // off: everything starts at the origin, heading along +z
  ParticleShapeType shapeType = ParticleShapeType::Cone;
  float radius = 1.f;
  float angle = 25.f;  // cone half-angle, degrees
  Vector3 boxSize{1, 1, 1};
  bool emitFromShell = false;  // sphere and hemisphere: start on the surface instead of inside
};

// A tint a particle passes through over its life; between keys the colour is blended linearly.
struct ParticleColorKey {
  float time = 0.f;  // 0..1 of the particle's life
  Color color = Color::white();
};

struct ParticleBurst {
  float time = 0.f;  // seconds into each cycle of the system
  MinMaxFloat count{30.f};
  int cycles = 1;
  float interval = 0.01f;
  float probability = 1.f;
};

class ParticleSystem : public Behaviour {
 public:
  struct Particle {
    Vector3 position;  // world or local, by simulation space
    Vector3 velocity;
    float lifetime = 1.f;
    float age = 0.f;
    float size = 1.f;
    float rotation = 0.f;
    Color color;
  };

  float duration = 5.f;
  bool looping = true;
  bool playOnAwake = true;
  float startDelay = 0.f;
  MinMaxFloat startLifetime{5.f};
  MinMaxFloat startSpeed{5.f};
  MinMaxFloat startSize{1.f};
  MinMaxFloat startRotation{0.f};
  MinMaxColor startColor;
  float gravityModifier = 0.f;
  // Fraction of its speed a particle loses per second (smoke that billows out and hangs, sparks that slow).
  float drag = 0.f;
  ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
  float simulationSpeed = 1.f;
  bool useUnscaledTime = false;
  int maxParticles = 1000;
  ParticleSystemStopAction stopAction = ParticleSystemStopAction::None;

  bool emissionEnabled = true;
  float rateOverTime = 10.f;
  // Particles per world unit the emitter travels (dust behind wheels, trails of moving things).
  float rateOverDistance = 0.f;
  // Rates and bursts follow QualitySettings::particleDetail; off for effects that must show in full.
  bool scaleWithDetail = true;
  std::vector<ParticleBurst> bursts;
  ParticleShape shape;

  // Over each particle's life (0..1); no keys means unchanged.
  AnimationCurve sizeOverLifetime;
  AnimationCurve alphaOverLifetime;
  // Multiplies the start colour; no keys means unchanged.
  std::vector<ParticleColorKey> colorOverLifetime;
  // Texture and blending ("Particle" or "ParticleAdditive"); none draws soft white dots tinted by colour.
  Ref<Material> material;

  // Starts emitting from the beginning of the duration; nothing happens when already playing.
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true,
            ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
  void Clear(bool withChildren = true);
  // Emits `count` particles now, playing or not.
  void Emit(int count);

  // Playing: started and not stopped; a system that ran through its duration stays playing until its
  // last particle has died.
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  bool isStopped() const { return !playing_ && particles_.empty(); }
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  float time() const { return time_; }
  const std::vector<Particle>& particles() const { return particles_; }

  // Appends one billboard per live particle; returns how many.
  int AppendTo(RenderFrame& frame) const;
  // The colour-over-life tint at `life` (0..1); white without keys.
  Color ColorAt(float life) const;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  void Simulate(float dt);
  void EmitOne();
  void EmitBursts(float from, float to);
  // How many of `count` particles the current detail level lets through.
  int Detailed(double count) const;
  double Detail() const;
  void Finish();
  template <typename F>
  void ForSelfAndChildren(bool withChildren, F&& f);

  std::vector<Particle> particles_;
  Rng rng_;
  float time_ = 0.f;
  float delayLeft_ = 0.f;
  double rateCarry_ = 0.0;
  double distanceCarry_ = 0.0;
  Vector3 lastEmitterPosition_;
  bool hasEmitterPosition_ = false;
  bool playing_ = false;
  bool emitting_ = false;
  bool stopPending_ = false;  // the stop action runs once the last particle has died
  RenderRegistration reg_;
};

}  // namespace ih
