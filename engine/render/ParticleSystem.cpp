/*
 * Reads particle effects from JSON, simulates them each frame and turns the live particles into
 * billboards. The field tables and the two range readers fill in a system's settings; Play then
 * resets the clock and carries, and Update advances everything through Simulate. Simulate first
 * ages and moves the existing particles and then emits, so a new particle is drawn once at its
 * birth place before it moves. Emission over time, by distance and in bursts goes through Emit,
 * which enforces the particle cap. The flags playing_, emitting_ and stopPending_ tie the phases
 * together: the stop action waits in stopPending_ until the particle list is empty, and Finish
 * then runs it.
 */
#include "engine/reflect/Json.h"
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/QualitySettings.h"

namespace ih {

// The numbers have to match the order of the enumerators in the header, here and in the two enums
// below.
IH_ENUM(ParticleShapeType, {{"Sphere", 0}, {"Hemisphere", 1}, {"Cone", 2}, {"Box", 3}});
IH_ENUM(ParticleSystemSimulationSpace, {{"Local", 0}, {"World", 1}});
IH_ENUM(ParticleSystemStopAction, {{"None", 0}, {"Disable", 1}, {"Destroy", 2}});

IH_RECORD(ParticleShape) {
  t.Field("enabled", &ParticleShape::enabled);
  t.Field("shapeType", &ParticleShape::shapeType);
  t.Field("radius", &ParticleShape::radius);
  t.Field("angle", &ParticleShape::angle);
  t.Field("boxSize", &ParticleShape::boxSize);
  t.Field("emitFromShell", &ParticleShape::emitFromShell);
}
IH_RECORD(ParticleColorKey) {
  t.Field("time", &ParticleColorKey::time);
  t.Field("color", &ParticleColorKey::color);
}
IH_RECORD(ParticleBurst) {
  t.Field("time", &ParticleBurst::time);
  t.Field("count", &ParticleBurst::count);
  t.Field("cycles", &ParticleBurst::cycles);
  t.Field("interval", &ParticleBurst::interval);
  t.Field("probability", &ParticleBurst::probability);
}
// The strings are the keys used in level data, so renaming one breaks existing files even if the
// member keeps its name. Ranges such as startLifetime and startColor go through the ValueTraits
// readers below.
IH_COMPONENT(ParticleSystem, Behaviour) {
  t.Field("duration", &ParticleSystem::duration);
  t.Field("looping", &ParticleSystem::looping);
  t.Field("playOnAwake", &ParticleSystem::playOnAwake);
  t.Field("startDelay", &ParticleSystem::startDelay);
  t.Field("startLifetime", &ParticleSystem::startLifetime);
  t.Field("startSpeed", &ParticleSystem::startSpeed);
  t.Field("startSize", &ParticleSystem::startSize);
  t.Field("startRotation", &ParticleSystem::startRotation);
  t.Field("startColor", &ParticleSystem::startColor);
  t.Field("gravityModifier", &ParticleSystem::gravityModifier);
  t.Field("drag", &ParticleSystem::drag).NotNegative();
  t.Field("simulationSpace", &ParticleSystem::simulationSpace);
  t.Field("simulationSpeed", &ParticleSystem::simulationSpeed);
  t.Field("useUnscaledTime", &ParticleSystem::useUnscaledTime);
  t.Field("maxParticles", &ParticleSystem::maxParticles);
  t.Field("stopAction", &ParticleSystem::stopAction);
  t.Field("emissionEnabled", &ParticleSystem::emissionEnabled);
  t.Field("rateOverTime", &ParticleSystem::rateOverTime);
  t.Field("rateOverDistance", &ParticleSystem::rateOverDistance).NotNegative();
  t.Field("scaleWithDetail", &ParticleSystem::scaleWithDetail);
  t.Field("bursts", &ParticleSystem::bursts);
  t.Field("shape", &ParticleSystem::shape);
  t.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
  t.Field("alphaOverLifetime", &ParticleSystem::alphaOverLifetime);
  t.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
  t.Field("material", &ParticleSystem::material);
}

// ---- ranges in data -----------------------------------------------------------------------------------

void ValueTraits<MinMaxFloat>::Read(const Json& j, void* dst, ReadContext& ctx) {
  auto& r = *static_cast<MinMaxFloat*>(dst);
  auto num = [&](const Json& x) {
    if (!x.is_number()) ctx.Fail("expected a number, found " + detail::JsonTypeName(x));
    return x.get<float>();
  };
  if (j.is_number()) {
    r = MinMaxFloat(j.get<float>());
  } else if (j.is_array() && j.size() == 2) {
    float lo, hi;
    {
      ScopedPath p(ctx, size_t{0});
      lo = num(j[0]);
    }
    {
      ScopedPath p(ctx, size_t{1});
      hi = num(j[1]);
    }
    // The ends are kept in the order given. A reversed pair such as [5, 2] still works, because
    // Sample interpolates from the first value towards the second.
    r = MinMaxFloat(lo, hi);
  } else if (j.is_object() && j.contains("min") && j.contains("max") && j.size() == 2) {
    float lo, hi;
    {
      ScopedPath p(ctx, "min");
      lo = num(j["min"]);
    }
    {
      ScopedPath p(ctx, "max");
      hi = num(j["max"]);
    }
    r = MinMaxFloat(lo, hi);
  } else {
    ctx.Fail("expected a number or a range [min, max], found " + detail::JsonTypeName(j));
  }
}
void ValueTraits<MinMaxFloat>::Write(const void* src, Json& out) {
  const auto& r = *static_cast<const MinMaxFloat*>(src);
  // A constant goes back out as a single number, so a file that said 5 does not turn into [5, 5].
  if (r.min == r.max)
    out = r.min;
  else
    out = Json::array({r.min, r.max});
}

void ValueTraits<MinMaxColor>::Read(const Json& j, void* dst, ReadContext& ctx) {
  auto& r = *static_cast<MinMaxColor*>(dst);
  // Both ends go through the ordinary colour reader, so a range accepts the same notations as a
  // plain colour.
  const ValueOps* color = OpsFor<Color>();
  // Either key marks the object as a range. An object with only "min" therefore gets the range
  // message below instead of a less fitting one from the colour reader.
  if (j.is_object() && (j.contains("min") || j.contains("max"))) {
    if (!j.contains("min") || !j.contains("max") || j.size() != 2) ctx.Fail("a colour range has \"min\" and \"max\"");
    Color lo, hi;
    {
      ScopedPath p(ctx, "min");
      color->read(j["min"], &lo, ctx);
    }
    {
      ScopedPath p(ctx, "max");
      color->read(j["max"], &hi, ctx);
    }
    r = MinMaxColor(lo, hi);
    return;
  }
  Color c;
  color->read(j, &c, ctx);
  r = MinMaxColor(c);
}
void ValueTraits<MinMaxColor>::Write(const void* src, Json& out) {
  const auto& r = *static_cast<const MinMaxColor*>(src);
  const ValueOps* color = OpsFor<Color>();
  if (r.min == r.max) {
    color->write(&r.min, out);
    return;
  }
  Json lo, hi;
  color->write(&r.min, lo);
  color->write(&r.max, hi);
  out = Json{{"min", lo}, {"max", hi}};
}

// ---- playback -------------------------------------------------------------------------------------------

namespace {
constexpr float kGravity = 9.81f;
// Upper bound on whatever maxParticles asks for, applied both when reserving memory and when
// emitting.
constexpr int kParticleCeiling = 100000;
// Keeps the cycle length above zero, so the cycle loop in Simulate always has time to consume.
constexpr float kMinDuration = 0.05f;
}  // namespace

// This template can be defined in the source file because it is private and its callers, Play,
// Stop and Clear, are here too.
template <typename F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& f) {
  if (!withChildren) {
    f(*this);
    return;
  }
  for (ParticleSystem* p : GetComponentsInChildren<ParticleSystem>()) f(*p);
}

void ParticleSystem::Awake() {
  // Seeding from the instance id gives systems with different ids different random sequences, so
  // copies of one effect do not look identical.
  rng_.Seed(GetInstanceID() * 0x9E3779B97F4A7C15ull + 1);
  // Reserving up to the cap avoids reallocation while emitting. Raising maxParticles later is
  // fine; the vector then grows as needed.
  particles_.reserve(static_cast<size_t>(std::clamp(maxParticles, 0, kParticleCeiling)));
}

void ParticleSystem::OnEnable() {
  RenderSystem::Register(*this, reg_);
  // Runs on every enable, not just the first. Children are left out because each child system has
  // its own OnEnable and its own playOnAwake.
  if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  RenderSystem::Unregister(*this, reg_);
  particles_.clear();
  // Dropping stopPending_ as well means that disabling a system cancels a stop action that was
  // still waiting.
  playing_ = emitting_ = stopPending_ = false;
}

void ParticleSystem::Play(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& p) {
    // A non-looping system that has finished emitting still counts as playing while its last
    // particles live, so Play has no effect until Finish has run.
    if (p.playing_) return;
    p.playing_ = p.emitting_ = true;
    // Restarting cancels a stop action still pending from an earlier Stop. Particles left from
    // that run are kept and live out their time.
    p.stopPending_ = false;
    p.time_ = 0.f;
    p.delayLeft_ = std::max(0.f, p.startDelay);
    p.rateCarry_ = 0.0;
    p.distanceCarry_ = 0.0;
    // Forgets the old position, so the distance moved between two runs does not release a cloud of
    // particles.
    p.hasEmitterPosition_ = false;
  });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
  ForSelfAndChildren(withChildren, [behavior](ParticleSystem& p) {
    // Must come before the clear below, which would empty the list this test looks at. A system
    // that is already idle gets no stop action; one that is cleared here gets it on its next
    // Update.
    if (p.playing_ || !p.particles_.empty()) p.stopPending_ = true;
    p.playing_ = p.emitting_ = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) p.particles_.clear();
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& p) { p.particles_.clear(); });
}

void ParticleSystem::Emit(int count) {
  const size_t cap = static_cast<size_t>(std::clamp(maxParticles, 0, kParticleCeiling));
  // Particles beyond the cap are dropped, not queued for later. A zero or negative count emits
  // nothing.
  for (int i = 0; i < count && particles_.size() < cap; ++i) EmitOne();
}

void ParticleSystem::Update() {
  if (!playing_ && !stopPending_ && particles_.empty()) return;
  float dt = (useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()) * std::max(0.f, simulationSpeed);
  // With time paused or simulationSpeed at 0 the particles freeze in place, yet a pending stop can
  // still finish below.
  if (dt > 0.f) Simulate(dt);
  if (stopPending_ && particles_.empty()) Finish();
}

void ParticleSystem::Simulate(float dt) {
  if (!particles_.empty()) {
    Vector3 fall{0, -kGravity * gravityModifier * dt, 0};
    // Gravity points down in the world, so for local particles it is turned into the emitter's
    // space; otherwise they would fall sideways under a tilted emitter.
    if (simulationSpace == ParticleSystemSimulationSpace::Local) fall = transform().InverseTransformDirection(fall);
    // Drag 2 with a step of 0.1 s leaves 0.8 of the speed. The floor at zero makes a very long
    // step stop the particle instead of reversing it.
    const float slow = drag > 0.f ? std::max(0.f, 1.f - drag * dt) : 1.f;
    for (size_t i = 0; i < particles_.size();) {
      Particle& p = particles_[i];
      p.age += dt;
      if (p.age >= p.lifetime) {
        // The last particle fills the gap and i stays put, so the one moved here is still updated
        // this step. This is quick but does not preserve the order of particles.
        p = particles_.back();
        particles_.pop_back();
        continue;
      }
      p.velocity += fall;
      if (slow < 1.f) p.velocity *= slow;
      p.position += p.velocity * dt;
      ++i;
    }
  }
  if (!emitting_) return;

  if (rateOverDistance > 0.f) {
    // The way travelled while emission was switched off is not made up for afterwards.
    const Vector3 at = transform().position();
    if (hasEmitterPosition_ && emissionEnabled) {
      distanceCarry_ += static_cast<double>(rateOverDistance) * (at - lastEmitterPosition_).magnitude() * Detail();
      // Whole particles are emitted and the fraction is carried over: at 2 per unit, steps of 0.3
      // units add 0.6 each, so the second step reaches 1.2, emits one and keeps 0.2.
      int n = static_cast<int>(std::floor(distanceCarry_ + 1e-6));
      distanceCarry_ -= n;
      Emit(n);
    }
    lastEmitterPosition_ = at;
    hasEmitterPosition_ = true;
  }

  float left = dt;
  if (delayLeft_ > 0.f) {
    delayLeft_ -= left;
    if (delayLeft_ > 0.f) return;
    // Time beyond the delay counts as emission time: with 0.1 s of delay left and a step of 0.25
    // s, 0.15 s remain for the cycles below.
    left = -delayLeft_;
    delayLeft_ = 0.f;
  }
  const float length = std::max(duration, kMinDuration);
  // Cycle by cycle, so a long frame of a looping system fires every burst it passed.
  for (int guard = 0; left > 0.f && emitting_ && guard < 64; ++guard) {
    // Stops at the end of the cycle: with length 1, time_ 0.9 and 0.3 left, the spans are 0.1 and
    // then 0.2 in the next cycle. The outer max covers a duration shortened during play, which
    // would make the difference negative.
    float span = std::max(0.f, std::min(left, length - time_));
    float from = time_, to = time_ + span;
    if (emissionEnabled) {
      rateCarry_ += static_cast<double>(std::max(0.f, rateOverTime)) * span * Detail();
      // The small epsilon lets a sum that rounding left just under a whole number count as that
      // number, instead of delaying the particle by a frame.
      int n = static_cast<int>(std::floor(rateCarry_ + 1e-6));
      rateCarry_ -= n;
      Emit(n);
      EmitBursts(from, to);
    }
    time_ = to;
    left -= span;
    if (time_ >= length - 1e-6f) {
      if (looping) {
        time_ = 0.f;
      } else {
        time_ = length;
        // Ends the loop but leaves playing_ set, so the system reports itself as playing until the
        // last particle dies and Finish runs.
        emitting_ = false;
        stopPending_ = true;
      }
    }
  }
}

void ParticleSystem::EmitBursts(float from, float to) {
  for (const ParticleBurst& b : bursts) {
    int cycles = std::max(1, b.cycles);
    for (int c = 0; c < cycles; ++c) {
      // Time 0.5 with three cycles and interval 0.1 fires at 0.5, 0.6 and 0.7. A zero or negative
      // interval fires all repeats together.
      float at = b.time + c * std::max(0.f, b.interval);
      // The start counts and the end does not, so a burst that falls on the border between two
      // steps fires once, in the later one.
      if (at < from || at >= to) continue;
      // Each repeat makes its own roll, so some repeats of a burst may fire and others not.
      if (b.probability < 1.f && rng_.NextFloat01() >= b.probability) continue;
      Emit(Detailed(std::lround(b.count.Sample(rng_))));
    }
  }
}

double ParticleSystem::Detail() const {
  return scaleWithDetail ? static_cast<double>(Mathf::Clamp01(QualitySettings::particleDetail)) : 1.0;
}

int ParticleSystem::Detailed(double count) const {
  if (count <= 0.0) return 0;
  // A burst that asks for any particles keeps at least one, so low detail thins it out but never
  // hides it. For example, 30 at detail 0.25 gives 7.5, rounded to 8.
  return std::max(1, static_cast<int>(std::lround(count * Detail())));
}

void ParticleSystem::EmitOne() {
  Particle p;
  p.lifetime = startLifetime.Sample(rng_);
  if (p.lifetime <= 0.f) return;
  auto u = [&] { return rng_.NextFloat01(); };
  auto onSphere = [&] {
    // Picking z evenly and then an angle around it spreads directions evenly over the sphere; two
    // random angles would crowd them at the poles.
    float z = u() * 2.f - 1.f, phi = u() * 2.f * Mathf::PI, r = std::sqrt(std::max(0.f, 1.f - z * z));
    return Vector3{r * std::cos(phi), r * std::sin(phi), z};
  };
  Vector3 pos, dir{0, 0, 1};
  if (shape.enabled) {
    switch (shape.shapeType) {
      case ParticleShapeType::Sphere:
      case ParticleShapeType::Hemisphere: {
        dir = onSphere();
        if (shape.shapeType == ParticleShapeType::Hemisphere) dir.z = std::fabs(dir.z);
        // The cube root fills the volume evenly. Half the radius encloses an eighth of the volume,
        // and a draw of 0.125 gives exactly 0.5.
        pos = dir * (shape.radius * (shape.emitFromShell ? 1.f : std::cbrt(u())));
        break;
      }
      case ParticleShapeType::Cone: {
        // The square root spreads starts evenly over the disc: a draw of 0.25 lands at half the
        // radius. With angle 25 that start also tilts by 12.5 degrees. With radius 0 all starts
        // coincide, so the tilt takes a draw of its own.
        float rho = std::sqrt(u()), theta = u() * 2.f * Mathf::PI;
        pos = Vector3{std::cos(theta), std::sin(theta), 0.f} * (rho * shape.radius);
        // Directions fan out with the distance from the axis, reaching the cone's angle at its rim.
        float tilt = std::clamp(shape.angle, 0.f, 90.f) * Mathf::Deg2Rad * (shape.radius > 0.f ? rho : std::sqrt(u()));
        // Uses the same theta as the position, so particles lean away from the axis. The vector
        // has length 1, which lets startSpeed alone set the speed.
        dir = {std::sin(tilt) * std::cos(theta), std::sin(tilt) * std::sin(theta), std::cos(tilt)};
        break;
      }
      case ParticleShapeType::Box:
        pos = {(u() - 0.5f) * shape.boxSize.x, (u() - 0.5f) * shape.boxSize.y, (u() - 0.5f) * shape.boxSize.z};
        break;
    }
  }
  float speed = startSpeed.Sample(rng_);
  p.size = startSize.Sample(rng_);
  p.rotation = startRotation.Sample(rng_);
  p.color = startColor.Sample(rng_);
  // World particles are placed once at birth and stay behind when the emitter moves; local ones
  // are converted only when drawn and so travel with it.
  if (simulationSpace == ParticleSystemSimulationSpace::World) {
    p.position = transform().TransformPoint(pos);
    p.velocity = transform().TransformDirection(dir) * speed;
  } else {
    p.position = pos;
    p.velocity = dir * speed;
  }
  particles_.push_back(p);
}

void ParticleSystem::Finish() {
  // Cleared before the action, so that it runs once per stop.
  stopPending_ = false;
  playing_ = false;
  switch (stopAction) {
    case ParticleSystemStopAction::None: break;
    case ParticleSystemStopAction::Disable: gameObject().SetActive(false); break;
    case ParticleSystemStopAction::Destroy: Destroy(&gameObject()); break;
  }
}

Color ParticleSystem::ColorAt(float life) const {
  const size_t n = colorOverLifetime.size();
  if (n == 0) return Color::white();
  // Keys are expected in ascending time. Life before the first key takes its colour, and life past
  // the last key takes the last one's.
  if (life <= colorOverLifetime.front().time) return colorOverLifetime.front().color;
  for (size_t i = 1; i < n; ++i) {
    const ParticleColorKey& a = colorOverLifetime[i - 1];
    const ParticleColorKey& b = colorOverLifetime[i];
    if (life > b.time) continue;
    float span = b.time - a.time;
    // Halfway between keys at 0.5 and 1, a life of 0.75 blends equally. Two keys at the same time
    // make a sudden change of colour.
    return span > 0.f ? Color::Lerp(a.color, b.color, (life - a.time) / span) : b.color;
  }
  return colorOverLifetime.back().color;
}

int ParticleSystem::AppendTo(RenderFrame& frame) const {
  if (particles_.empty()) return 0;
  const Material* mat = material.get();
  // Looked up once per system, since all its particles share the texture; -1 stands for none.
  int texture = mat && !mat->mainTexture.empty() ? frame.TextureIndex(mat->mainTexture) : -1;
  bool additive = mat && mat->shaderKind() == ShaderKind::ParticleAdditive;
  Color tint = mat ? mat->color : Color::white();
  bool local = simulationSpace == ParticleSystemSimulationSpace::Local;
  const Matrix4x4* toWorld = local ? &transform().localToWorldMatrix() : nullptr;
  const bool sizeCurve = sizeOverLifetime.length() > 0, alphaCurve = alphaOverLifetime.length() > 0;
  const bool colorKeys = !colorOverLifetime.empty();
  for (const Particle& p : particles_) {
    float life = p.lifetime > 0.f ? p.age / p.lifetime : 1.f;
    RenderBillboard& b = frame.billboards.emplace_back();
    b.position = toWorld ? toWorld->MultiplyPoint(p.position) : p.position;
    b.size = p.size * (sizeCurve ? sizeOverLifetime.Evaluate(life) : 1.f);
    b.rotation = p.rotation;
    // Start colour, material tint, colour keys and alpha curve multiply together, so a zero alpha
    // in one of them hides the particle whatever the others say.
    b.color = p.color * tint;
    if (colorKeys) b.color = b.color * ColorAt(life);
    if (alphaCurve) b.color.a *= alphaOverLifetime.Evaluate(life);
    b.texture = texture;
    b.additive = additive;
  }
  return static_cast<int>(particles_.size());
}

}  // namespace ih
