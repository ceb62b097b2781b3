#pragma once
// The level benchmarks' baseline: the same enemy bodies, shots and navigation agents as a LevelScene,
// stepped directly on Bullet and a Detour crowd over the scene's own navigation mesh, with no engine in
// between and one thread. Each fixed step does what the game's step must do at the least: every agent is
// sent beside the car, the crowd moves, every body runs after its agent, shots move on (and start over past
// their range), Bullet steps, the shots' overlaps are read from the contact pairs and the bodies' poses
// are read back. Frames run the game's fixed-step schedule (0.02 s steps under 1/60 s frames).
// Pick-ups have nothing in physics or navigation, so they have no part here.
#include <memory>

#include "bench/LevelScene.h"

namespace ih::bench {

class RawLevel {
 public:
  explicit RawLevel(const RawLevelSetup& setup);
  ~RawLevel();
  RawLevel(const RawLevel&) = delete;
  RawLevel& operator=(const RawLevel&) = delete;

  // One 1/60 s frame: the fixed steps that fall in it (returned: 0 or 1).
  int Frame();
  int bodies() const;
  int awakeBodies() const;
  int moving() const;      // agents over 0.5 units per second
  int shotOverlaps() const { return overlaps_; }  // in the last step

 private:
  struct Impl;
  void Step(float dt);
  std::unique_ptr<Impl> impl_;
  float time_ = 0.f;
  float accumulator_ = 0.f;
  int overlaps_ = 0;
};

}  // namespace ih::bench
