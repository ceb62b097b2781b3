#pragma once
// The player's car heard from the camera: an engine note whose pitch climbs through a gearbox of its
// own as the car speeds up (a drop at each change, like a real box), lower and flat in reverse, louder
// on the throttle, and a turbo layer over it while turbo burns. Sound only: nothing here touches play.
#include "engine/audio/Audio.h"

namespace ih {

class Vehicle;

class EngineNote {
 public:
  static constexpr int kGears = 4;
  static constexpr float kIdlePitch = 0.7f;
  static constexpr float kGearSpan = 0.55f;   // pitch climbed within one gear
  static constexpr float kGearLift = 0.08f;   // each higher gear starts a little higher
  static constexpr float kTurboLift = 0.15f;
  static constexpr float kFollowPerSecond = 6.f;  // how fast the heard pitch chases the target

  // The target pitch for a speed ratio (speed over top speed, 0..1 and beyond) and gear (-1 reverse).
  static float PitchFor(float speedRatio, int gear, bool turbo);

  // Once a frame from the car's Update; starts, moves and ends the loops.
  void Update(Vehicle& car);
  AudioHandle note() const { return note_; }
  AudioHandle turbo() const { return turbo_; }

 private:
  AudioHandle note_, turbo_;
  float pitch_ = kIdlePitch;
};

}  // namespace ih
