/*
 * Replaces the straight line of the base queue with one that follows a path. Awake fetches the
 * path, and the three overrides tell the base's reordering where walkers gather, where each slot
 * is and which way a settled actor looks. Distances are measured along the path until they exceed
 * its length; from there PastTheEnd takes over.
 */
#include "arcade/main/ActorQueuePath.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(ActorQueuePath, ActorQueue) {
  t.Field("actorDistance", &ActorQueuePath::actorDistance);
  t.Field("randomness", &ActorQueuePath::randomness);
}

namespace {

Vector3 Flat(Vector3 v) { return {v.x, 0.f, v.z}; }

// To the nearest whole number, halves to the even one.
int RoundHalfEven(float x) {
  const float down = std::floor(x);
  const float rest = x - down;
  int n = static_cast<int>(down);
  // 2.6 gives 3; 2.5 gives 2, as 2 is even; 3.5 gives 4, as 3 is odd.
  if (rest > 0.5f || (rest == 0.5f && n % 2 != 0)) ++n;
  return n;
}

// Keeps only the turn about the vertical, so a sloping path doesn't tilt actors or the line's
// extension.
float YawOf(const Quaternion& q) { return Mathf::Repeat(q.eulerAngles().y, 360.f); }

}  // namespace

void ActorQueuePath::Awake() {
  if (const WalkPath* drawn = GetComponent<WalkPath>()) {
    path = drawn->path();
  } else {
    Log::Warning(Str("ActorQueuePath '", gameObject().name(), "' has no WalkPath; its line runs straight from it"));
    path = VertexPath({Vector3::zero()}, &transform());
  }
}

Vector3 ActorQueuePath::PastTheEnd(int index) {
  const float length = path.length();
  const float yaw = YawOf(path.GetRotationAtDistance(length));
  // All the base methods that read `arangeOffset` are overridden here, so overwriting it doesn't
  // shift the line.
  arangeOffset = Quaternion::Euler(0, yaw, 0) * Vector3(0, 0, actorDistance);
  // For a length of 11 and a distance of 3, 11 / 3 rounds to 4: slot 4 is the end point itself and
  // slot 5 lies 3 beyond it.
  const int onPath = actorDistance > 0.f ? RoundHalfEven(length / actorDistance) : 0;
  return path.endPoint() + arangeOffset * static_cast<float>(index - onPath);
}

Vector3 ActorQueuePath::GatherPoint(int arrived) {
  const float along = actorDistance * static_cast<float>(arrived);
  return Flat(path.length() < along ? PastTheEnd(arrived) : path.GetPointAtDistance(along));
}

Vector3 ActorQueuePath::SlotPoint(int index) {
  const float along = actorDistance * static_cast<float>(index);
  Vector3 slot = path.length() < along ? PastTheEnd(index) : path.GetPointAtDistance(along);
  // Drawn anew at each call, so an actor's exact spot changes with every reorder; `randomness.y`
  // is unused.
  slot.x += Random::Range(-randomness.x, randomness.x);
  slot.z += Random::Range(-randomness.z, randomness.z);
  return Flat(slot);
}

bool ActorQueuePath::SettledFacing(int index, Quaternion& facing) {
  const float yaw = YawOf(path.GetRotationAtDistance(actorDistance * static_cast<float>(index)));
  facing = Quaternion::Euler(0, yaw + 180.f, 0);
  return true;
}

}  // namespace ih
