#pragma once
// Animation clips as designer data: a length, looping, events that call a method by name at a time, and
// optional pose tracks that move named child transforms of simple figures. Nothing is skinned.
//
//   {"length": 0.8, "loop": false,
//    "events": [{"time": 0.4, "function": "Fire"}],
//    "tracks": [{"path": "Arm", "property": "LocalRotation", "keys": [{"time": 0, "value": [0, 0, 0]},
//                                                                 {"time": 0.4, "value": [-80, 0, 0]}]}]}
//
// A clip sits inline in a controller's state or in its own asset file ({"type": "AnimationClip", ...}).
#include <string>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/math/Vector.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

struct AnimationEvent {
  float time = 0;             // seconds into the clip
  std::string functionName;   // "function"
  // Handed to the receiving method according to the one argument it takes ("float", "int", "string").
  float floatParameter = 0;
  int intParameter = 0;
  std::string stringParameter;
};

enum class AnimationPoseProperty { LocalPosition, LocalRotation };  // rotations keyed as euler degrees

struct AnimationPoseKey {
  float time = 0;
  Vector3 value;
};

// One property of the child transform at `path` (empty: the animator's own object), linear between keys
// and held before the first and after the last.
struct AnimationPoseTrack {
  std::string path;
  AnimationPoseProperty property = AnimationPoseProperty::LocalRotation;
  std::vector<AnimationPoseKey> keys;

  Vector3 Sample(float time) const;
};

struct AnimationClipData {
  float length = 1;
  bool loop = false;
  std::vector<AnimationEvent> events;
  std::vector<AnimationPoseTrack> tracks;
};

// A clip in its own asset file, shared by several controllers.
class AnimationClip : public AssetRecord, public AnimationClipData {};

// Fails `ctx` (an AssetError naming the file and JSON path) at the first thing in the clip that cannot
// play: a length that is not positive, an event outside the clip or without a function, a track without
// keys or with keys out of order or outside the clip.
void CheckClip(const AnimationClipData& clip, ReadContext& ctx);

// Inline clips are checked as they are read.
template <>
struct ValueTraits<AnimationClipData> {
  static ValueKind Kind() { return ValueKind::Record; }
  static std::string Name() { return "AnimationClipData"; }
  static void Read(const Json& j, void* dst, ReadContext& ctx);
  static void Write(const void* src, Json& out);
  static void Copy(const void* src, void* dst, const CloneMap* map);
};

}  // namespace ih
