/*
 * Plays the tweens of one world. Each tween is a pooled record, reached through a handle of system
 * serial, slot index and generation. After the update routines, a pass over the active list
 * advances top-level records through Goto, which turns time into a loop and a position, and Render
 * turns those into a setter call or a step of a sequence's children. Ended records stay in their
 * slots until Compact recycles them at the end of the frame. Game code called on the way may end
 * the very tween being played, so the playing functions return false when their caller must stop
 * using the record.
 */
#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/core/Guard.h"
#include "engine/core/Log.h"
#include "engine/math/Random.h"

namespace ih {

IH_WORLD_SYSTEM(TweenSystem, 300);

namespace {
// Clock comparisons allow this much, so ten 0.1 s frames finish a one-second tween despite rounding.
constexpr double kSlack = 1e-5;

// Systems enter in their constructor and leave in their destructor, so a handle can look its
// system up here instead of holding a pointer that might dangle.
std::vector<TweenSystem*>& LiveSystems() {
  static std::vector<TweenSystem*> systems;
  return systems;
}
// Starts at 1 because Resolve takes 0 as the serial of an empty handle.
uint32_t gNextSerial = 1;

// None gives 0, so the copy and blend loops do nothing for tweens without a value.
int ComponentCount(TweenValue k) {
  switch (k) {
    case TweenValue::None: return 0;
    case TweenValue::Float: return 1;
    case TweenValue::Vector2: return 2;
    case TweenValue::Vector3: return 3;
    case TweenValue::Quaternion:
    case TweenValue::Color: return 4;
  }
  return 0;
}

// NaN, infinities and negative times become 0 with a warning, which keeps the comparisons and the
// loop division in Goto meaningful.
float Seconds(float s, const char* what) {
  if (std::isfinite(s) && s >= 0.f) return s;
  Log::Warning(Str("A tween's ", what, " must be a finite number of seconds, not ", s, "; using 0"));
  return 0.f;
}

Quaternion Quat(const float* f) { return {f[0], f[1], f[2], f[3]}; }
void Store(const Quaternion& q, float* f) { f[0] = q.x, f[1] = q.y, f[2] = q.z, f[3] = q.w; }

// Shake directions live only on the axes that have a strength.
Vector3 OnAxes(Vector3 d, Vector3 strength) {
  if (strength.x == 0.f) d.x = 0.f;
  if (strength.y == 0.f) d.y = 0.f;
  if (strength.z == 0.f) d.z = 0.f;
  return d.normalized();
}
Vector3 RandomDirection(Vector3 strength) {
  // The tries are bounded because with no strength on any axis every draw is masked to zero and
  // none would pass.
  for (int i = 0; i < 8; ++i) {
    Vector3 d = OnAxes({Random::Range(-1.f, 1.f), Random::Range(-1.f, 1.f), Random::Range(-1.f, 1.f)}, strength);
    // A unit vector has squared length 1, so anything under 0.25 is a draw that did not normalise.
    if (d.sqrMagnitude() > 0.25f) return d;
  }
  return OnAxes({1, 1, 1}, strength);
}
// Back the way it came, turned by up to `randomness` degrees.
Vector3 NextDirection(Vector3 previous, Vector3 strength, float randomness) {
  Vector3 back = -previous;
  if (randomness > 0.f) {
    // The cross product is perpendicular to `back`, so the angle drawn below is the full angle of
    // the turn; about a slanted axis the direction would turn by less.
    Vector3 axis = Vector3::Cross(back, {Random::Range(-1.f, 1.f), Random::Range(-1.f, 1.f), Random::Range(-1.f, 1.f)});
    // The random vector lay almost along `back`, which leaves no usable axis.
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(back, {0.3f, 1.f, 0.2f});
    back = Quaternion::AngleAxis(Random::Range(-randomness, randomness), axis) * back;
  }
  Vector3 d = OnAxes(back, strength);
  // Masking can leave nothing, for example when only z has strength and the turn took the
  // direction off z.
  return d.sqrMagnitude() > 0.f ? d : RandomDirection(strength);
}
}  // namespace

// ---- lifetime -------------------------------------------------------------------------------------

TweenSystem::TweenSystem(World& world) : world_(world), serial_(gNextSerial++) {
  LiveSystems().push_back(this);
  active_.reserve(256);
  free_.reserve(256);
  waiterList_.reserve(16);
}

TweenSystem::~TweenSystem() { std::erase(LiveSystems(), this); }

// Both failures are logged here, so a caller only has to test for null.
TweenSystem* TweenSystem::Current() {
  World* w = World::CurrentOrNull();
  if (!w) {
    Log::Error("Tweens need a world: create an ih::World first");
    return nullptr;
  }
  for (TweenSystem* s : LiveSystems())
    if (&s->world_ == w) return s;
  Log::Error("The current world has no tween engine");
  return nullptr;
}

TweenSystem* TweenSystem::Resolve(uint32_t serial) {
  if (serial == 0) return nullptr;
  for (TweenSystem* s : LiveSystems())
    if (s->serial_ == serial) return s;
  return nullptr;
}

// Finish changes the generation, so an old handle fails here even after its slot has gone to a new
// tween.
TweenSystem::Record* TweenSystem::Find(uint32_t index, uint32_t generation) {
  if (index >= recordCount_) return nullptr;
  Record& r = At(index);
  // A tween whose target has gone is as good as dead: the next pass ends it silently.
  return Alive(r, generation) && !TargetGone(r) ? &r : nullptr;
}

const TweenSystem::Record* TweenSystem::Find(uint32_t index, uint32_t generation) const {
  if (index >= recordCount_) return nullptr;
  const Record& r = At(index);
  return Alive(r, generation) && !TargetGone(r) ? &r : nullptr;
}

// Sets only what a fresh tween needs switched on; a reused record counts on Recycle having reset
// the rest.
TweenSystem::Record& TweenSystem::Allocate() {
  uint32_t i;
  if (!free_.empty()) {
    i = free_.back();
    free_.pop_back();
  } else {
    // Growing by whole blocks leaves existing records where they are. Play functions hold Record
    // references across callbacks that may create tweens, and moving the records would break those
    // references.
    if (recordCount_ % kBlock == 0) blocks_.push_back(std::make_unique<Record[]>(kBlock));
    i = recordCount_++;
    At(i).index = i;
  }
  Record& r = At(i);
  r.pooled = false;
  r.alive = true;
  r.createdFrame = Time::frameCount();
  return r;
}

void TweenSystem::Recycle(Record& r) {
  // A sequence ended in the frame it was built can stand before its children in the active list.
  // Its recursion recycles them, and Compact then meets their own entries. Without this test their
  // slots would enter the free list twice and one record would serve two tweens.
  if (r.pooled) return;
  for (SequenceItem& it : r.items) {
    if (it.child == kNone) continue;
    Record& c = At(it.child);
    c.parent = kNone;  // lets the child go back on the free list
    Recycle(c);
  }
  const uint32_t generation = r.generation, index = r.index;
  // Reassigned field by field so the curve and item lists keep their storage for the next tween.
  r.parent = kNone;
  r.alive = r.started = r.paused = r.realtime = r.relative = r.fixedFrom = r.useCurve = r.endReached = false;
  r.shape = Shape::Plain;
  r.kind = TweenValue::None;
  r.ease = Ease::OutQuad;
  r.loopType = LoopType::Restart;
  r.easeParameter = r.easePeriod = 0;
  r.duration = r.delay = 0;
  r.loops = 1;
  r.renderedLoop = 0;
  r.elapsed = 0;
  r.params = {};
  r.segment = -1;
  r.hasTarget = false;
  r.target = nullptr;
  r.waiters = 0;
  r.read = nullptr;
  r.write = nullptr;
  r.onStart = r.onUpdate = r.onComplete = nullptr;
  r.items.clear();
  r.lastStart = 0;
  // Below 0, so a callback placed at 0 counts as passed on the first step forwards.
  r.playhead = -1;
  // The generation has to outlive recycling; starting it over would let old handles match a later
  // tween.
  r.generation = generation;
  r.index = index;
  r.pooled = true;
  free_.push_back(index);
}

// ---- creation -------------------------------------------------------------------------------------

Tween TweenSystem::Create(TweenValue kind, TweenReader read, TweenWriter write, const float* from, const float* to,
                          float seconds, Object* target) {
  return CreateShaped(Shape::Plain, kind, std::move(read), std::move(write), to, seconds, target, {}, from);
}

// The checks come before Allocate, so a refused tween costs no slot and returns the empty handle.
Tween TweenSystem::CreateShaped(Shape shape, TweenValue kind, TweenReader read, TweenWriter write, const float* to,
                                float seconds, Object* target, ShapeParams params, const float* from) {
  if (kind != TweenValue::None && !write) {
    Log::Error("A tween needs a setter (or an update callback) to animate anything");
    return {};
  }
  if (kind != TweenValue::None && !read && !from) {
    Log::Error("A tween needs a getter or a start value");
    return {};
  }
  Record& r = Allocate();
  r.shape = shape;
  r.kind = kind;
  r.read = std::move(read);
  r.write = std::move(write);
  const int n = ComponentCount(kind);
  if (from) {
    std::copy(from, from + n, r.from);
    r.fixedFrom = true;
  }
  if (to) std::copy(to, to + n, r.to);
  r.duration = Seconds(seconds, "duration");
  r.params = params;
  r.easeParameter = Eases::DefaultParameter(r.ease);
  if (target) {
    r.target = target;
    r.hasTarget = true;
  }
  // The getter is not read until Start, so settings made through the returned handle, and changes
  // to the value during the delay, still count.
  active_.push_back(r.index);
  return Tween(serial_, r.index, r.generation);
}

// The duration begins at 0 and grows as items are added.
TweenSequence TweenSystem::CreateSequence() {
  Record& r = Allocate();
  r.shape = Shape::Sequence;
  r.ease = Ease::Linear;  // a sequence's own timeline runs evenly unless asked otherwise
  active_.push_back(r.index);
  return TweenSequence(serial_, r.index, r.generation);
}

// ---- the frame pass -------------------------------------------------------------------------------

void TweenSystem::OnAfterUpdateRoutines() {
  const uint64_t frame = Time::frameCount();
  Pass(false, Time::deltaTime(), frame);
  Pass(true, Time::unscaledDeltaTime(), frame);
  // Recycling waits for both passes. A callback may end a tween whose play functions are still on
  // the stack, and its slot must not be handed out before they return.
  Compact();
}

void TweenSystem::Pass(bool realtime, float dt, uint64_t frame) {
  // Tweens made by callbacks during the pass join the list behind `n` and wait for the next frame.
  const size_t n = active_.size();
  // The list is indexed afresh each turn because a callback may add a tween and reallocate it.
  for (size_t i = 0; i < n; ++i) {
    Record& r = At(active_[i]);
    if (!r.alive || r.parent != kNone || r.realtime != realtime) continue;
    if (TargetGone(r)) {
      Finish(r, End::Silent);
      continue;
    }
    // Tested after the target, so a paused tween still ends when its target is destroyed.
    if (r.paused) continue;
    // A tween made during this frame's update has existed for no time yet: it starts at 0.
    const double step = r.createdFrame == frame ? 0.0 : double(dt);
    Goto(r, r.elapsed + step);
  }
}

// Survivors are moved to the front in their old order, so tweens go on playing in the order they
// were created.
void TweenSystem::Compact() {
  size_t w = 0;
  for (uint32_t idx : active_) {
    Record& r = At(idx);
    if (r.parent != kNone) continue;  // placed in a sequence: it goes with that from now on
    if (!r.alive) {
      Recycle(r);
      continue;
    }
    active_[w++] = idx;
  }
  active_.resize(w);
}

// ---- playing --------------------------------------------------------------------------------------

float TweenSystem::SequenceSpan(const Record& c) const {
  // The delay counts once, before the first loop: 0.5 s of delay and two loops of 1 s span 2.5 s.
  return c.delay + c.duration * float(std::max(1, c.loops));
}

bool TweenSystem::Start(Record& r) {
  const uint32_t gen = r.generation;
  // Set before any call out, so a getter or start callback that completes its own tween does not
  // start it a second time.
  r.started = true;
  // A child may have been given a delay or more loops after it was added, so the length is
  // measured again. It can only grow, which preserves an interval at the end.
  if (r.shape == Shape::Sequence) {
    for (const SequenceItem& it : r.items)
      r.duration = std::max(r.duration, it.at + (it.child == kNone ? 0.f : SequenceSpan(At(it.child))));
  }
  if (!r.fixedFrom && r.read && !Read(r, r.from)) return false;
  const int n = ComponentCount(r.kind);
  std::copy(r.to, r.to + n, r.end);
  // Punch and Shake already treat `to` as a size around the start value, so being relative changes
  // nothing for them.
  if (r.relative && (r.shape == Shape::Plain || r.shape == Shape::Jump)) {
    // Adding quaternion components would not combine the rotations, so the offset is multiplied
    // on.
    if (r.kind == TweenValue::Quaternion)
      Store((Quat(r.from) * Quat(r.to)).normalized(), r.end);
    else
      for (int i = 0; i < n; ++i) r.end[i] = r.from[i] + r.to[i];
  }
  r.segment = -1;
  return Call(r, &Record::onStart, false) && Alive(r, gen);
}

// `t` counts from the beginning of the delay. True means the record is still the same live tween;
// a top-level tween that completes here is finished and gives false.
bool TweenSystem::Goto(Record& r, double t) {
  const uint32_t gen = r.generation;
  r.elapsed = t;
  if (!r.started) {
    if (t < double(r.delay) - kSlack) return true;
    if (!Start(r)) return false;
  }
  const double local = std::max(0.0, t - double(r.delay));
  const double duration = r.duration;
  const bool finished = duration <= 0.0 || (r.loops >= 0 && local >= duration * r.loops - kSlack);
  int loop;
  float u;
  if (finished) {
    // With endless loops this is reached only when the duration is 0, where there are no loops to
    // count.
    loop = r.loops < 0 ? r.renderedLoop : std::max(0, r.loops - 1);
    u = 1.f;
  } else {
    // With a duration of 0.5 and 1.2 s played, `whole` is 2, `pos` is 0.2 and `u` becomes 0.4 in
    // loop 2.
    double whole = std::floor(local / duration);
    double pos = local - whole * duration;
    loop = int(whole);
    // Rounding can stop just short of a boundary; within the slack the step counts as the start of
    // the next loop.
    if (duration - pos < kSlack) {
      ++loop;
      pos = 0;
    }
    u = float(pos / duration);
  }
  const bool yoyo = r.loopType == LoopType::Yoyo;
  if (r.shape == Shape::Sequence && loop > r.renderedLoop) {
    // Close the loop that was playing, then begin the next one from its own start.
    const bool wasBackwards = yoyo && r.renderedLoop % 2 == 1;
    if (!RenderSequence(r, wasBackwards ? 0.f : r.duration)) return false;
    // Restart rewinds to 0, taking started children back to their beginning and rearming callbacks
    // at 0. A yoyo loop turns where the last one ended, so it needs no rewind.
    if (!yoyo && !RenderSequence(r, 0.f)) return false;
  }
  r.renderedLoop = loop;
  // The time is mirrored before easing, so the way back retraces the same curve. Two yoyo loops
  // finish in loop 1 with `u` at 1, rendered at 0, which is the start value.
  const bool backwards = yoyo && loop % 2 == 1;
  if (!Render(r, backwards ? 1.f - u : u)) return false;
  if (!finished) {
    r.endReached = false;
    return true;
  }
  if (r.parent != kNone) {
    // Inside a sequence the tween stays, and completes again if a restarted loop brings it back here.
    if (!r.endReached) {
      r.endReached = true;
      if (!Call(r, &Record::onComplete, true)) return false;
    }
    return Alive(r, gen);
  }
  // Completion runs while the record is still alive. If the callback throws or kills the tween,
  // Call gives false and nothing is left to finish.
  if (!Call(r, &Record::onComplete, false)) return false;
  Finish(r, End::Completed);
  return false;
}

float TweenSystem::EaseOf(const Record& r, float t) const {
  if (r.useCurve) return r.curve.Evaluate(t);
  return Eases::Evaluate(r.ease, t, r.easeParameter, r.easePeriod);
}

bool TweenSystem::Render(Record& r, float t) {
  if (r.shape == Shape::Sequence) {
    // Clamped because an overshooting ease or curve would push the playhead off the timeline.
    float head = Mathf::Clamp01(EaseOf(r, t)) * r.duration;
    return RenderSequence(r, head) && Call(r, &Record::onUpdate, true);
  }
  if (r.kind != TweenValue::None) {
    float out[4];
    ComputeValue(r, EaseOf(r, t), out);
    if (!Write(r, out)) return false;
  }
  return Call(r, &Record::onUpdate, true);
}

void TweenSystem::ComputeValue(Record& r, float e, float* out) {
  const int n = ComponentCount(r.kind);
  switch (r.shape) {
    case Shape::Plain:
    case Shape::Call:
    case Shape::Sequence:
      // The end is copied, not computed, because from + (end - from) can miss it by a rounding
      // error.
      if (e == 1.f) {
        std::copy(r.end, r.end + n, out);
      } else if (r.kind == TweenValue::Quaternion) {
        // Unclamped, so an ease that goes beyond 1 turns past the end rotation.
        Store(e == 0.f ? Quat(r.from) : Quaternion::SlerpUnclamped(Quat(r.from), Quat(r.end), e), out);
      } else {
        for (int i = 0; i < n; ++i) out[i] = r.from[i] + (r.end[i] - r.from[i]) * e;
      }
      return;
    case Shape::Jump: {
      for (int i = 0; i < 3; ++i) out[i] = e == 1.f ? r.end[i] : r.from[i] + (r.end[i] - r.from[i]) * e;
      // The fraction of e * b is the place within the current arc, and 4h(1 - h) is a parabola, 0
      // at both ends and 1 halfway. With b = 2 and e = 0.25, h is 0.5 and the lift is the whole of
      // params.a.
      float hop = e * r.params.b;
      hop -= std::floor(hop);
      // An overshooting ease would begin another arc past the end, so the lift stays at 0 there.
      if (e >= 1.f) hop = 0.f;
      out[1] += r.params.a * 4.f * hop * (1.f - hop);
      return;
    }
    case Shape::Punch: {
      e = Mathf::Clamp01(e);
      const float swings = r.params.a;
      float w = 0.f;
      // Each swing is half a sine wave; even ones go towards the punch, odd ones to the far side.
      // With 4 swings and e = 0.375, k is 1, the amplitude is 3/4 and the sine is 1, so w is -0.75
      // times params.b. At e = 1, w stays 0 and the value is exactly the start.
      if (e < 1.f) {
        float k = std::floor(e * swings);
        float amplitude = (swings - k) / swings;
        float side = std::fmod(k, 2.f) == 0.f ? 1.f : -r.params.b;
        w = std::sin(Mathf::PI * (e * swings - k)) * amplitude * side;
      }
      for (int i = 0; i < 3; ++i) out[i] = r.from[i] + r.to[i] * w;
      return;
    }
    case Shape::Shake: ShakeValue(r, Mathf::Clamp01(e), out); return;
  }
}

void TweenSystem::ShakeValue(Record& r, float e, float* out) {
  const int segments = int(r.params.a);
  const Vector3 strength{r.to[0], r.to[1], r.to[2]};
  // Waypoint k is where segment k ends, and the last one is zero so the shake lands on its start.
  // Each direction is built from the one before and uses up random numbers, so waypoints must be
  // asked for in order.
  auto waypoint = [&](int k, float* into) {
    if (k >= segments - 1) {
      into[0] = into[1] = into[2] = 0.f;
      return;
    }
    r.shakeDir = k == 0 ? RandomDirection(strength) : NextDirection(r.shakeDir, strength, r.params.b);
    // With 5 segments the fade runs 1, 0.75, 0.5, 0.25 over waypoints 0 to 3. The division is
    // sound because k below segments - 1 means there are at least two segments.
    float fade = r.params.c != 0.f ? 1.f - float(k) / float(segments - 1) : 1.f;
    Vector3 o = Vector3::Scale(r.shakeDir, strength) * fade;
    into[0] = o.x, into[1] = o.y, into[2] = o.z;
  };
  // With 5 segments, e = 0.5 gives segment 2, half way through; e = 1 gives 5, one past the last.
  const int seg = std::min(int(e * float(segments)), segments);
  if (r.segment < 0 || seg < r.segment) {  // first step, or a restarted loop
    r.segment = 0;
    r.segFrom[0] = r.segFrom[1] = r.segFrom[2] = 0.f;
    waypoint(0, r.segTo);
  }
  // A long frame may skip segments, but their waypoints are still drawn to keep the chain of
  // directions going.
  while (r.segment < seg && r.segment < segments) {
    std::copy(r.segTo, r.segTo + 3, r.segFrom);
    ++r.segment;
    waypoint(r.segment, r.segTo);
  }
  Vector3 offset;
  if (seg < segments) {
    float f = e * float(segments) - float(seg);
    for (int i = 0; i < 3; ++i) offset[i] = r.segFrom[i] + (r.segTo[i] - r.segFrom[i]) * f;
  }
  // `offset` is unset once the last segment is over, and the start rotation is then stored
  // unchanged.
  Store(seg < segments ? Quat(r.from) * Quaternion::Euler(offset) : Quat(r.from), out);
}

// Plays what lies between the last playhead and `head`. Children receive time relative to their
// own place, clamped to their span, so one that is jumped over still reaches its end. False means
// the sequence itself has died.
bool TweenSystem::RenderSequence(Record& seq, float head) {
  const uint32_t gen = seq.generation;
  const float prev = seq.playhead;
  // Stored before calling out, so a callback that completes its own sequence is not run again by
  // the nested render.
  seq.playhead = head;
  if (head >= prev) {
    for (size_t i = 0; i < seq.items.size(); ++i) {
      SequenceItem& it = seq.items[i];
      if (it.child == kNone) {
        // The range leaves out `prev` and includes `head`, so a callback exactly on a step fires
        // in that step and not again in the next.
        if (it.at > prev && it.at <= head && !Invoke(seq, "A callback of a tween sequence", it.callback)) return false;
      } else {
        Record& c = At(it.child);
        const float span = SequenceSpan(c);
        // Skips children that are dead, still ahead, or already carried to their end by an earlier
        // step.
        if (!c.alive || head < it.at || (c.started && prev >= it.at + span)) continue;
        if (TargetGone(c)) {
          Finish(c, End::Silent);
          continue;
        }
        // The result is ignored because a child that fails ends alone; only the death of the
        // sequence, tested below, stops the walk.
        Goto(c, std::clamp(double(head) - it.at, 0.0, double(span)));
      }
      if (!Alive(seq, gen)) return false;
    }
  } else {
    // Backwards: later items first, so the earliest tween of a property has the last word.
    for (size_t i = seq.items.size(); i-- > 0;) {
      SequenceItem& it = seq.items[i];
      if (it.child == kNone) continue;
      Record& c = At(it.child);
      const float span = SequenceSpan(c);
      // A child that has not started has no start value to go back to.
      if (!c.alive || !c.started || prev < it.at || head > it.at + span) continue;
      if (TargetGone(c)) {
        Finish(c, End::Silent);
        continue;
      }
      Goto(c, std::clamp(double(head) - it.at, 0.0, double(span)));
      if (!Alive(seq, gen)) return false;
    }
    if (head <= 0.f) seq.playhead = -1.f;  // back at the start: callbacks at 0 fire again going forwards
  }
  return true;
}

// ---- calling out ----------------------------------------------------------------------------------

// Game code that throws is logged by the guard; its tween is killed, silently.
void TweenSystem::Failed(Record& r, uint32_t generation) {
  if (Alive(r, generation)) Finish(r, End::Silent);
}

bool TweenSystem::Read(Record& r, float* out) {
  // Taken before the call because game code may end this tween; the comparison afterwards then
  // reports false. Write and Invoke work the same way.
  const uint32_t gen = r.generation;
  if (!Guarded("The getter of a tween", nullptr, [&] { r.read(out); })) Failed(r, gen);
  return Alive(r, gen);
}

bool TweenSystem::Write(Record& r, const float* in) {
  const uint32_t gen = r.generation;
  if (!Guarded("The setter of a tween", nullptr, [&] { r.write(in); })) Failed(r, gen);
  return Alive(r, gen);
}

bool TweenSystem::Invoke(Record& r, const char* what, const std::function<void()>& fn) {
  const uint32_t gen = r.generation;
  if (!fn) return true;
  if (!Guarded(what, nullptr, fn)) Failed(r, gen);
  return Alive(r, gen);
}

// The function is moved out while it runs, so a callback that sets a new one on its own tween does
// not destroy the code being executed. With `keep` it goes back afterwards, unless a new one has
// taken its place.
bool TweenSystem::Call(Record& r, std::function<void()> Record::*slot, bool keep) {
  if (!(r.*slot)) return true;
  std::function<void()> fn = std::move(r.*slot);
  r.*slot = nullptr;
  const char* what = slot == &Record::onStart ? "The start callback of a tween"
                     : slot == &Record::onUpdate ? "The update callback of a tween"
                                                 : "The completion callback of a tween";
  bool ok = Invoke(r, what, fn);
  if (keep && ok && !(r.*slot)) r.*slot = std::move(fn);
  return ok;
}

// ---- ending ---------------------------------------------------------------------------------------

void TweenSystem::Finish(Record& r, End how) {
  // Leaves the slot occupied until Compact. The generation moves on before any waiter wakes, so a
  // resumed routine already sees its handle as inactive; waiters are found by the old generation.
  if (!r.alive) return;
  const uint32_t gen = r.generation;
  r.alive = false;
  if (++r.generation == 0) r.generation = 1;  // 0 is the empty handle's
  for (const SequenceItem& it : r.items)
    if (it.child != kNone) Finish(At(it.child), End::Silent);
  WakeWaiters(r.index, gen, how == End::Completed);
}

void TweenSystem::WakeWaiters(uint32_t index, uint32_t generation, bool completed) {
  if (At(index).waiters == 0) return;
  At(index).waiters = 0;
  // A woken routine may await or end other tweens, changing the list: search afresh after each one.
  for (;;) {
    auto it = std::find_if(waiterList_.begin(), waiterList_.end(),
                           [&](const Waiter& w) { return w.index == index && w.generation == generation; });
    if (it == waiterList_.end()) return;
    // Taken out first, because the last entry is about to overwrite this one.
    std::shared_ptr<RoutineToken> token = std::move(it->token);
    *it = std::move(waiterList_.back());
    waiterList_.pop_back();
    RoutinePromise* p = token->promise;
    // The routine may be gone, asked to stop, or waiting on something else by now.
    if (!p || p->stopRequested || p->wait.kind != WaitKind::Awaiting) continue;
    const bool ownerGone = p->owner && !p->owner->object;
    // Only a completion resumes at once, and a routine that is still running cannot be entered
    // again.
    if (completed && !ownerGone && !p->running)
      p->scheduler->Resume(p);
    else
      p->wait.kind = WaitKind::Ready;  // the scheduler takes it from here at its next update pass
  }
}

// The list holds the token rather than the promise, so waking can detect a routine that has gone.
bool TweenSystem::AddWaiter(Record& r, RoutinePromise& p) {
  if (!p.scheduler || !p.token) return false;
  waiterList_.push_back({r.index, r.generation, p.token});
  ++r.waiters;
  p.wait.kind = WaitKind::Awaiting;
  p.wait.predicate = nullptr;
  return true;
}

void TweenSystem::KillRecord(Record& r, bool complete) {
  if (!r.alive) return;
  if (r.parent != kNone) {
    Log::Warning("A tween inside a sequence is killed, completed or paused through its sequence");
    return;
  }
  if (!complete || TargetGone(r)) {
    Finish(r, complete ? End::Silent : End::Killed);
    return;
  }
  const uint32_t gen = r.generation;
  // An unstarted tween is started here, whatever its delay, because a sequence's length and a
  // relative end value are settled only in Start.
  if (!r.started && !Start(r)) return;
  if (!Alive(r, gen)) return;
  // While loop 4 is playing, `loops` becomes 5, and the jump below goes to the end of that loop.
  if (r.loops < 0) r.loops = r.renderedLoop + 1;  // an endless tween ends with the loop it is in
  Goto(r, double(r.delay) + double(r.duration) * r.loops);
}

int TweenSystem::Kill(Object* target, bool complete) {
  if (!target) return 0;
  int count = 0;
  // A completion callback may start a new tween on the same target; fixing the count keeps this
  // loop from chasing it.
  const size_t n = active_.size();
  for (size_t i = 0; i < n; ++i) {
    Record& r = At(active_[i]);
    if (!r.alive || r.parent != kNone || !r.hasTarget || r.target.get() != target) continue;
    ++count;
    KillRecord(r, complete);
  }
  return count;
}

int TweenSystem::KillAll(bool complete) {
  int count = 0;
  const size_t n = active_.size();
  for (size_t i = 0; i < n; ++i) {
    Record& r = At(active_[i]);
    if (!r.alive || r.parent != kNone) continue;
    ++count;
    KillRecord(r, complete);
  }
  return count;
}

bool TweenSystem::IsTweening(Object* target) const {
  if (!target) return false;
  for (uint32_t idx : active_) {
    const Record& r = At(idx);
    if (r.alive && r.parent == kNone && r.hasTarget && r.target.get() == target) return true;
  }
  return false;
}

// Until Compact runs, the list also holds dead records and sequence children, so its size would be
// too high.
int TweenSystem::activeCount() const {
  int n = 0;
  for (uint32_t idx : active_) {
    const Record& r = At(idx);
    if (r.alive && r.parent == kNone) ++n;
  }
  return n;
}

// Counts the slots created so far, whether in use or free.
size_t TweenSystem::pooledCount() const { return recordCount_; }

// ---- settings -------------------------------------------------------------------------------------

void TweenSystem::SetEase(Record& r, Ease e, float parameter, float period) {
  r.ease = e;
  r.easeParameter = parameter;
  r.easePeriod = period;
  // The last setting wins, so a curve set earlier stops applying.
  r.useCurve = false;
}

void TweenSystem::SetCurve(Record& r, const AnimationCurve& c) {
  if (c.length() == 0) {
    Log::Warning("An empty curve cannot ease a tween; it stays linear");
    SetEase(r, Ease::Linear, 0.f, 0.f);
    return;
  }
  r.curve = c;
  r.useCurve = true;
}

void TweenSystem::SetDelay(Record& r, float seconds) {
  // Elapsed time includes the delay, so changing it after the start would shift the playing
  // position.
  if (r.started) return;
  r.delay = Seconds(seconds, "delay");
}

void TweenSystem::SetLoops(Record& r, int loops, LoopType type) {
  // Any negative count becomes -1, and 0 becomes 1.
  r.loops = loops < 0 ? -1 : std::max(1, loops);
  r.loopType = type;
}

void TweenSystem::SetPaused(Record& r, bool paused) {
  if (r.parent != kNone) {
    Log::Warning("A tween inside a sequence is killed, completed or paused through its sequence");
    return;
  }
  r.paused = paused;
}

float TweenSystem::Elapsed(const Record& r) const { return float(std::max(0.0, r.elapsed - r.delay)); }
float TweenSystem::Duration(const Record& r) const { return r.duration; }

// ---- sequences ------------------------------------------------------------------------------------

void TweenSystem::AddToSequence(Record& seq, ItemKind how, float at, Tween t) {
  // RenderSequence holds references into the item list while callbacks run, and adding an item
  // could reallocate it.
  if (seq.started) {
    Log::Warning("A sequence cannot change once it has started");
    return;
  }
  // An index means something only within its own system, so a handle from another one is refused
  // before the lookup.
  Record* c = Resolve(t.system_) == this ? Find(t.index_, t.generation_) : nullptr;
  if (!c) {
    Log::Warning("Only a live tween can join a sequence");
    return;
  }
  // Walks up through the enclosing sequences. In a cycle every record would have a parent, so the
  // pass would skip them all and none could be killed.
  for (uint32_t p = seq.index; p != kNone; p = At(p).parent) {
    if (p == c->index) {
      Log::Warning("A sequence cannot contain itself");
      return;
    }
  }
  if (c->parent != kNone || c->started) {
    Log::Warning("A tween joins a sequence before it starts, and only one sequence");
    return;
  }
  if (c->loops < 0) {
    Log::Warning("An endless tween cannot play inside a sequence; it plays one loop");
    c->loops = 1;
  }
  // If the sequence is 1 s long, an appended 0.5 s tween starts at 1 and makes it 1.5 s; a Join
  // after that also starts at 1.
  float start = how == ItemKind::Append ? seq.duration : how == ItemKind::Join ? seq.lastStart : std::max(0.f, at);
  // The maximum above handles negative times but lets infinity through.
  if (how == ItemKind::Insert && !std::isfinite(at)) start = 0.f;
  // From here the pass skips the child, and Compact drops its entry from the active list.
  c->parent = seq.index;
  seq.items.push_back({start, c->index, {}});
  seq.lastStart = start;
  seq.duration = std::max(seq.duration, start + SequenceSpan(*c));
}

void TweenSystem::AddInterval(Record& seq, float seconds) {
  if (seq.started) {
    Log::Warning("A sequence cannot change once it has started");
    return;
  }
  // An interval adds no item, only length, which moves the start of the next append.
  seq.duration += Seconds(seconds, "interval");
}

void TweenSystem::AddCallback(Record& seq, float at, bool append, std::function<void()> fn) {
  if (seq.started) {
    Log::Warning("A sequence cannot change once it has started");
    return;
  }
  at = append ? seq.duration : Seconds(at, "callback time");
  // `lastStart` is left alone, so a later Join still lines up with the last tween and not with
  // this callback.
  seq.items.push_back({at, kNone, std::move(fn)});
  seq.duration = std::max(seq.duration, at);
}

}  // namespace ih
