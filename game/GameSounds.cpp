/*
 * Turns a sound event into a call on the audio system: the event's enum value picks a table row,
 * which gives volume and pitch spread, and a slot in the bank, which gives the clip. The first
 * lookup in a world fills the whole bank, and the end of that world empties it. One-shots also
 * draw a random pitch from one shared generator state, while loops and music leave it out. Button
 * clicks join the same path through a hook installed during static initialisation.
 */
#include "game/GameSounds.h"

#include <array>
#include <cmath>

#include "engine/assets/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "enemies/EnemyBase.h"
#include "engine/ui/Button.h"
#include "game/CurrentGame.h"

namespace ih {

namespace {

// Volumes are set against each other: the guns under the blasts, the engine under everything it
// would otherwise mask, the music under the effects.
constexpr std::array<GameSoundEntry, kGameSoundCount> kTable{{
    {GameSound::EngineNote, "sounds/engine", 0.40f, 0.f},
    {GameSound::TurboLayer, "sounds/turbo", 0.35f, 0.f},
    {GameSound::ShotGun, "sounds/shot_gun", 0.45f, 0.08f},
    {GameSound::ShotRapid, "sounds/shot_rapid", 0.35f, 0.10f},
    {GameSound::ShotSide, "sounds/shot_side", 0.35f, 0.08f},
    {GameSound::ShotEnemy, "sounds/shot_enemy", 0.40f, 0.10f},
    {GameSound::Flame, "sounds/flame", 0.45f, 0.08f},
    {GameSound::Missile, "sounds/missile", 0.55f, 0.06f},
    {GameSound::GrenadeLaunch, "sounds/launch", 0.60f, 0.05f},
    {GameSound::BlastSmall, "sounds/blast_small", 0.75f, 0.10f},
    {GameSound::BlastBig, "sounds/blast_big", 0.95f, 0.08f},
    {GameSound::HitMetal, "sounds/hit_metal", 0.35f, 0.15f},
    {GameSound::HitSoldier, "sounds/hit_soldier", 0.45f, 0.12f},
    {GameSound::KamikazeFuse, "sounds/fuse", 0.55f, 0.f},
    {GameSound::Pickup, "sounds/pickup", 0.50f, 0.f},
    {GameSound::LevelUpOffer, "sounds/levelup", 0.70f, 0.f},
    {GameSound::Skill, "sounds/skill", 0.60f, 0.f},
    {GameSound::SkillAirStrike, "sounds/skill_airstrike", 0.65f, 0.f},
    {GameSound::SkillShield, "sounds/skill_shield", 0.60f, 0.f},
    {GameSound::UiClick, "sounds/ui_click", 0.50f, 0.f},
    {GameSound::Win, "sounds/win", 0.80f, 0.f},
    {GameSound::Loss, "sounds/loss", 0.80f, 0.f},
    {GameSound::MenuMusic, "sounds/music_menu", 0.45f, 0.f},
    {GameSound::LevelMusic, "sounds/music_level", 0.35f, 0.f},
}};

// Entry() indexes the table by enum value without searching, so row i has to hold sound i. A
// forgotten row fails here too: the array fills its tail with zeros, and a zero reads as
// EngineNote.
constexpr bool TableInOrder() {
  for (int i = 0; i < kGameSoundCount; ++i)
    if (static_cast<int>(kTable[i].sound) != i) return false;
  return true;
}
static_assert(TableInOrder(), "one row per sound, in the enum's order");

constexpr float kMusicFadeSeconds = 1.5f;

// The clips of the world that loaded them; a new world (a test's, the next run's) loads its own.
struct Bank {
  World* world = nullptr;
  std::array<const AudioClip*, kGameSoundCount> clips{};
};
Bank bank;

// Empties the bank when its world is destroyed. Clip() tells worlds apart by address alone, so
// without this a new world at the old address would be handed the old world's clip pointers.
class BankReset : public WorldSystem {
 public:
  explicit BankReset(World&) {}
  ~BankReset() override { bank = Bank{}; }
};
IH_WORLD_SYSTEM(BankReset, 961);

// Nothing needs the value; initialising it is what installs the click handler.
[[maybe_unused]] const bool kClickHook = [] {
  Button::onAnyClick = [] { GameSounds::PlayUi(GameSound::UiClick); };
  return true;
}();

}  // namespace

std::span<const GameSoundEntry> GameSounds::Table() { return kTable; }
const GameSoundEntry& GameSounds::Entry(GameSound s) { return kTable[static_cast<size_t>(s)]; }

const AudioClip* GameSounds::Clip(GameSound s) {
  World* w = World::CurrentOrNull();
  if (!w) return nullptr;
  // The first call in a world loads every row, whichever sound was asked for. A null is kept like
  // a clip, so later calls in the same world do not try that file again.
  if (bank.world != w) {
    bank.world = w;
    for (const GameSoundEntry& e : kTable) {
      const AudioClip*& c = bank.clips[static_cast<size_t>(e.sound)];
      c = nullptr;
      // The rows before this one already have their slots filled for this world, so a clip they
      // loaded is reused; the scan stops at the row itself.
      for (const GameSoundEntry& earlier : kTable) {  // entries may share a file
        if (&earlier == &e) break;
        if (std::string_view(earlier.asset) == e.asset) c = bank.clips[static_cast<size_t>(earlier.sound)];
      }
      // A folder without the game's sounds (a test's assets) plays silently; a broken file is an error.
      if (!c && Resources::Exists(e.asset)) c = Resources::Load<AudioClip>(e.asset);
    }
  }
  return bank.clips[static_cast<size_t>(s)];
}

float GameSounds::Jitter(GameSound s) {
  const float j = Entry(s).pitchJitter;
  if (j <= 0.f) return 1.f;
  // A xorshift generator: a state of zero would stay zero for good, so the seed must not be zero.
  // Sounds without jitter return above and do not advance it.
  jitterState_ ^= jitterState_ << 13;
  jitterState_ ^= jitterState_ >> 17;
  jitterState_ ^= jitterState_ << 5;
  // The 24 bits that remain fit a float exactly, which keeps u below 1. With j = 0.10 and u = 0.75
  // the result is 1 + 0.10 * 0.5 = 1.05.
  const float u = static_cast<float>(jitterState_ >> 8) * (1.f / 16777216.f);  // 0..1
  return 1.f + j * (2.f * u - 1.f);
}

AudioHandle GameSounds::Play(GameSound s, Vector3 at, float pitch) {
  return Audio::Play(Clip(s), at, Entry(s).volume, pitch * Jitter(s));
}

AudioHandle GameSounds::PlayUi(GameSound s, float pitch) {
  return Audio::PlayUi(Clip(s), Entry(s).volume, pitch * Jitter(s));
}

// No jitter is applied here or in SetLoop(), so repeated updates do not make a running loop's
// pitch wobble.
AudioHandle GameSounds::PlayLoop(GameSound s, GameObject& owner, Vector3 at, float volume, float pitch) {
  return Audio::PlayLoop(Clip(s), owner, at, Entry(s).volume * volume, pitch);
}

// The table volume is applied afresh on each call, so pass the sound the loop was started with:
// EngineNote at volume 0.5 gives 0.40 * 0.5 = 0.20.
void GameSounds::SetLoop(AudioHandle h, GameSound s, Vector3 at, float volume, float pitch) {
  if (!h) return;
  Audio::SetPosition(h, at);
  Audio::SetVolume(h, Entry(s).volume * volume);
  Audio::SetPitch(h, pitch);
}

void GameSounds::PlayMusic(GameSound s) { Audio::PlayMusic(Clip(s), kMusicFadeSeconds, Entry(s).volume); }

void GameSounds::PlayResult(bool won) {
  PlayUi(won ? GameSound::Win : GameSound::Loss);
  Audio::PlayMusic(nullptr, kMusicFadeSeconds);
}

void GameSounds::PlayHit(const GameObject& target, Vector3 at) {
  const EnemyBase* enemy = target.GetComponent<EnemyBase>();
  // A target without an EnemyBase falls through to metal, as does an enemy of a type other than
  // Character.
  Play(enemy && enemy->enemyType == EnemyType::Character ? GameSound::HitSoldier : GameSound::HitMetal, at);
}

void GameSounds::PlayPickup(Vector3 at) {
  const float now = Time::unscaledTime();
  // The gap is measured from the previous chime, not from the start of the series, and in unscaled
  // time, so slow motion does not stretch it. Chimes at 10.0, 10.3 and 10.6 s take steps 0, 1 and
  // 2, with pitches 1, 1.12 and 1.26; from the eighth on the step stays at 7, pitch 2.24.
  pickupStep_ = now - lastPickup_ <= kPickupSeriesSeconds ? std::min(pickupStep_ + 1, kPickupSteps - 1) : 0;
  lastPickup_ = now;
  // Whole tones up: eight steps climb a little over an octave and a half.
  Play(GameSound::Pickup, at, std::exp2(static_cast<float>(pickupStep_) * (2.f / 12.f)));
}

void GameSounds::ApplySettings() {
  Audio::SetMusicOn(CurrentGame::MusicOn());
  Audio::SetEffectsOn(CurrentGame::SoundOn());
}

}  // namespace ih
