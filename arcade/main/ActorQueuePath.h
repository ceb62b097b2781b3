#pragma once
// A queue along a designer's path (the WalkPath on the same object): slot i lies `actorDistance` × i
// along it, jittered sideways by up to `randomness` on x and z, and a line longer than the path carries
// on straight past its end along the path's last heading. Settled actors face back along the path,
// towards the head.
#include "arcade/base/VertexPath.h"
#include "arcade/main/ActorQueue.h"

namespace ih {

class ActorQueuePath : public ActorQueue {
 public:
  float actorDistance = 1;
  Vector3 randomness;
  VertexPath path;

  // Takes the path from the WalkPath on this object; without one the line starts at the node and runs
  // along its forward axis.
  void Awake() override;

 protected:
  Vector3 GatherPoint(int arrived) override;
  Vector3 SlotPoint(int index) override;
  bool SettledFacing(int index, Quaternion& facing) override;

 private:
  // Past the path's end: the end point plus steps of `actorDistance` along its last heading, counted
  // from the slot that the path's length rounds to. Sets `arangeOffset` to that step.
  Vector3 PastTheEnd(int index);
};

}  // namespace ih
