/*
 * Turns the car's speed, gear and throttle into two looping sounds. Update works out a target
 * pitch with PitchFor, lets pitch_ chase it, then starts, adjusts or stops the loops held in note_
 * and turbo_. An empty handle means that the loop is not running.
 */
#include "vehicle/EngineNote.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameSounds.h"
#include "vehicle/JoystickBase.h"
#include "vehicle/Vehicle.h"

namespace ih {

float EngineNote::PitchFor(float speedRatio, int gear, bool turbo) {
  const float r = std::clamp(speedRatio, 0.f, 1.2f);
  float p;
  if (gear < 0) {
    p = kIdlePitch + kGearSpan * std::min(r * 2.f, 1.f);  // one short gear backwards
  } else {
    // The ratio is spread over kGears: 0.6 gives box 2.4, so gear index 2 and pitch 0.7 + 2 x 0.08
    // + 0.4 x 0.55 = 1.08.
    const float box = r * static_cast<float>(kGears);
    // Above top speed the last gear keeps climbing instead of changing again.
    const int g = std::min(static_cast<int>(box), kGears - 1);
    p = kIdlePitch + static_cast<float>(g) * kGearLift + (box - static_cast<float>(g)) * kGearSpan;
  }
  return turbo ? p + kTurboLift : p;
}

void EngineNote::Update(Vehicle& car) {
  JoystickBase* stick = car.joystick.get();
  if (car.isDead || !stick || !car.isPlayer()) {
    Audio::Stop(note_);
    Audio::Stop(turbo_);
    // Emptied handles let a later Update start the loops afresh.
    note_ = turbo_ = {};
    return;
  }
  const Vector3 at = car.transform().position();
  Rigidbody* body = car.rBody.get();
  const float speed = body ? body->velocity().magnitude() : 0.f;
  const float ratio = car.topSpeed > 0.f ? speed / car.topSpeed : 0.f;
  const bool burning = stick->turbo > 0.f && car.TurboPower() > 0.f && stick->gear() != -1;
  const float target = PitchFor(ratio, stick->gear(), burning);
  // Unscaled time keeps the pitch moving during a pause; the cap at 1 stops a long frame from
  // overshooting the target.
  pitch_ += (target - pitch_) * std::min(1.f, kFollowPerSecond * Time::unscaledDeltaTime());
  // Paused (the level-up offer, the settings) the car idles quietly under the panel.
  const float throttle = std::min(stick->Direction().magnitude(), 1.f);
  const float volume = (0.6f + 0.4f * throttle) * (Time::timeScale() > 0.f ? 1.f : 0.35f);

  if (!note_) note_ = GameSounds::PlayLoop(GameSound::EngineNote, car.gameObject(), at, volume, pitch_);
  GameSounds::SetLoop(note_, GameSound::EngineNote, at, volume, pitch_);
  if (burning && !turbo_) turbo_ = GameSounds::PlayLoop(GameSound::TurboLayer, car.gameObject(), at);
  if (!burning && turbo_) {
    Audio::Stop(turbo_);
    turbo_ = {};
  }
  GameSounds::SetLoop(turbo_, GameSound::TurboLayer, at, 1.f, 0.9f + 0.3f * std::min(ratio, 1.f));
}

}  // namespace ih
