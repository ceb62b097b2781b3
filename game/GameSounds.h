#pragma once
// Every sound the game plays, in one table: which file, how loud, how much the pitch may wander from
// one play to the next. Game code names the event (`GameSound::ShotGun`) and where it happened; the
// table is the one place to tune the mix.
#include <cstdint>
#include <span>

#include "engine/audio/Audio.h"

namespace ih {

class GameObject;

enum class GameSound : uint8_t {
  EngineNote,   // the player's car, looped; pitch follows speed and gear
  TurboLayer,   // looped over the engine while turbo burns
  ShotGun,      // the small machine gun and the headquarters' turrets: one round
  ShotRapid,    // the heavy machine gun's stream
  ShotSide,     // the side guns
  ShotEnemy,    // soldiers' and mechs' rifles
  Flame,        // the flamethrower's burst
  Missile,      // a rocket leaving its pod (launcher, air strike)
  GrenadeLaunch,
  BlastSmall,   // rockets and drones going off
  BlastBig,     // grenades, mines, cars, turrets, walls, the headquarters
  HitMetal,     // a round striking a car, a mech, a turret, a wall
  HitSoldier,   // a round striking a soldier, and a soldier going down
  KamikazeFuse, // one beep; faster as the car closes in
  Pickup,       // gold, experience, repair: rises in a quick series
  LevelUpOffer,
  Skill,        // a skill button taking effect
  SkillAirStrike,
  SkillShield,
  UiClick,
  Win,
  Loss,
  MenuMusic,
  LevelMusic,
};
inline constexpr int kGameSoundCount = static_cast<int>(GameSound::LevelMusic) + 1;

struct GameSoundEntry {
  GameSound sound;
  const char* asset;  // under assets/, without the extension
  float volume;       // 0..1
  float pitchJitter;  // each play's pitch is 1 ± up to this, so a stream of shots does not drone
};

class GameSounds {
 public:
  // A chime within this long of the one before steps up; the series tops out after kPickupSteps.
  static constexpr float kPickupSeriesSeconds = 0.4f;
  static constexpr int kPickupSteps = 8;

  static std::span<const GameSoundEntry> Table();
  static const GameSoundEntry& Entry(GameSound s);
  // The sound's file, loaded with the others on first use in a world; null when the assets have no such
  // file (silence), or when it is broken (the loader's error is logged).
  static const AudioClip* Clip(GameSound s);

  // A one-shot where it happened; `pitch` multiplies the table's jitter.
  static AudioHandle Play(GameSound s, Vector3 at, float pitch = 1.f);
  // A one-shot heard the same from anywhere.
  static AudioHandle PlayUi(GameSound s, float pitch = 1.f);
  // A loop that ends with its owner; `volume` multiplies the table's.
  static AudioHandle PlayLoop(GameSound s, GameObject& owner, Vector3 at, float volume = 1.f, float pitch = 1.f);
  static void SetLoop(AudioHandle h, GameSound s, Vector3 at, float volume, float pitch);
  static void PlayMusic(GameSound s);
  // The level's end: its stinger, and the level's music fades out under it.
  static void PlayResult(bool won);

  // A round striking `target`: flesh for soldiers, metal for everything else.
  static void PlayHit(const GameObject& target, Vector3 at);
  // The pick-up chime, a step higher when it follows the last one closely.
  static void PlayPickup(Vector3 at);
  // The settings' music and sound switches, applied to the audio system.
  static void ApplySettings();

  // The pitch step of the next chime (tests).
  static int pickupStep() { return pickupStep_; }

 private:
  static float Jitter(GameSound s);
  static inline int pickupStep_ = -1;
  static inline float lastPickup_ = -1e9f;
  static inline uint32_t jitterState_ = 0x9E3779B9u;  // its own numbers: the play's Random must not move
};

}  // namespace ih
