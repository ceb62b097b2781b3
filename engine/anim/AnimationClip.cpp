/*
 * Registers the clip types for JSON, samples pose tracks and checks clip data. Inline clips come
 * in through ValueTraits::Read, which fills the record from its registered fields and then runs
 * CheckClip, so bad data stops the load. Sample relies on the time order that CheckClip enforces.
 */
#include "engine/reflect/Json.h"
#include "engine/anim/AnimationClip.h"

#include <cmath>

#include "engine/core/Log.h"

namespace ih {

IH_RECORD(AnimationEvent) {
  t.Field("time", &AnimationEvent::time);
  t.Field("function", &AnimationEvent::functionName);
  t.Field("float", &AnimationEvent::floatParameter);
  t.Field("int", &AnimationEvent::intParameter);
  t.Field("string", &AnimationEvent::stringParameter);
}

IH_ENUM(AnimationPoseProperty, {{"LocalPosition", 0}, {"LocalRotation", 1}});

IH_RECORD(AnimationPoseKey) {
  t.Field("time", &AnimationPoseKey::time);
  t.Field("value", &AnimationPoseKey::value);
}

IH_RECORD(AnimationPoseTrack) {
  t.Field("path", &AnimationPoseTrack::path);
  t.Field("property", &AnimationPoseTrack::property);
  t.Field("keys", &AnimationPoseTrack::keys);
}

IH_RECORD(AnimationClipData) {
  t.Field("length", &AnimationClipData::length);
  t.Field("loop", &AnimationClipData::loop);
  t.Field("events", &AnimationClipData::events);
  t.Field("tracks", &AnimationClipData::tracks);
}

// The same fields as the plain record, reached through the AnimationClipData base. An asset clip
// does not pass through ValueTraits::Read below; CheckController runs CheckClip on it before a
// controller is compiled.
IH_ASSET(AnimationClip, AssetRecord) {
  t.Field("length", &AnimationClipData::length);
  t.Field("loop", &AnimationClipData::loop);
  t.Field("events", &AnimationClipData::events);
  t.Field("tracks", &AnimationClipData::tracks);
}

Vector3 AnimationPoseTrack::Sample(float time) const {
  if (keys.empty()) return {};
  if (time <= keys.front().time) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    const AnimationPoseKey& b = keys[i];
    // Strict, so with two keys at the same time the later one wins from that time on, which allows
    // a jump. Only at the very first key does the early return above give the first value instead.
    if (time < b.time) {
      const AnimationPoseKey& a = keys[i - 1];
      float span = b.time - a.time;
      // With keys at 0 s (0) and 0.4 s (-80), time 0.1 gives the fraction 0.25 and the value -20.
      return span > 0 ? Vector3::LerpUnclamped(a.value, b.value, (time - a.time) / span) : b.value;
    }
  }
  return keys.back().value;
}

void CheckClip(const AnimationClipData& clip, ReadContext& ctx) {
  // Written as a negated comparison so that NaN fails too; isfinite then catches infinity. The
  // length goes first because the range tests below measure against it.
  if (!(clip.length > 0) || !std::isfinite(clip.length)) {
    ScopedPath p(ctx, "length");
    ctx.Fail(Str("a clip needs a positive length in seconds, found ", clip.length));
  }
  auto inClip = [&](float t) { return t >= 0 && t <= clip.length; };
  {
    ScopedPath p(ctx, "events");
    for (size_t i = 0; i < clip.events.size(); ++i) {
      ScopedPath q(ctx, i);
      const AnimationEvent& e = clip.events[i];
      if (!inClip(e.time)) {
        ScopedPath r(ctx, "time");
        ctx.Fail(Str("an event time lies within the clip (0 to ", clip.length, " s), found ", e.time));
      }
      if (e.functionName.empty()) ctx.Fail("an event names the \"function\" it calls");
    }
  }
  ScopedPath p(ctx, "tracks");
  for (size_t i = 0; i < clip.tracks.size(); ++i) {
    ScopedPath q(ctx, i);
    const AnimationPoseTrack& tr = clip.tracks[i];
    // Animator::Pose treats whatever is not LocalPosition as a rotation, so a stray value has to
    // stop here.
    if (tr.property != AnimationPoseProperty::LocalPosition && tr.property != AnimationPoseProperty::LocalRotation) {
      ScopedPath r(ctx, "property");
      ctx.Fail("expected LocalPosition or LocalRotation");
    }
    ScopedPath r(ctx, "keys");
    if (tr.keys.empty()) ctx.Fail("a track needs at least one key");
    for (size_t k = 0; k < tr.keys.size(); ++k) {
      ScopedPath s(ctx, k);
      ScopedPath u(ctx, "time");
      float t = tr.keys[k].time;
      if (!inClip(t)) ctx.Fail(Str("a key time lies within the clip (0 to ", clip.length, " s), found ", t));
      // Equal times pass; only a step backwards fails.
      if (k > 0 && t < tr.keys[k - 1].time) ctx.Fail("keys are in time order");
    }
  }
}

void ValueTraits<AnimationClipData>::Read(const Json& j, void* dst, ReadContext& ctx) {
  if (!j.is_object()) ctx.Fail("expected a clip object, found " + detail::JsonTypeName(j));
  auto& clip = *static_cast<AnimationClipData*>(dst);
  detail::ReadRecordFields(TypeOf<AnimationClipData>(), j, &clip, ctx);
  // Runs after the fields are stored, so when this throws, dst already holds the rejected values.
  CheckClip(clip, ctx);
}

void ValueTraits<AnimationClipData>::Write(const void* src, Json& out) {
  detail::WriteRecordFields(TypeOf<AnimationClipData>(), src, out);
}

void ValueTraits<AnimationClipData>::Copy(const void* src, void* dst, const CloneMap*) {
  *static_cast<AnimationClipData*>(dst) = *static_cast<const AnimationClipData*>(src);
}

}  // namespace ih
