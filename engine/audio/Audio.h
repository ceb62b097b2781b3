#pragma once
// Sound for the game: one-shots and loops on a fixed table of effect voices, heard from the main camera
// (pan and distance fall-off), and music on two voices of its own that cross-fade. Everything the game
// asks for goes through `Audio`; the world's `AudioSystem` keeps the voices and hands them to a back end
// once a frame (the recording one unless the window sets the device's).
//
// Limits: kMaxVoices effect voices. A sound started when all are busy takes the voice of the quietest
// one-shot if it is louder (loops give way only when no one-shot is playing), else it is refused.
// Loudness is volume × fall-off. Times are real seconds, so the level-up offer's chime plays while the
// game is paused. Starting, moving and ending voices allocates nothing.
#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioMath.h"
#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace ih {

class AudioClip;

struct AudioHandle {
  uint32_t id = 0;
  explicit operator bool() const { return id != 0; }
};

struct PlayParams {
  float volume = 1.f;  // 0..1
  float pitch = 1.f;   // playback rate, 0.25..4
  bool loop = false;
  bool positional = false;
  Vector3 position;
  // A loop with an owner ends by itself when the owner is destroyed, so a car blown up mid-note does
  // not leave its engine running.
  Object* owner = nullptr;
};

class AudioSystem : public WorldSystem {
 public:
  static constexpr int kMaxVoices = 24;
  static constexpr float kMinPitch = 0.25f, kMaxPitch = 4.f;

  explicit AudioSystem(World& w);
  ~AudioSystem() override;
  // The current world's, or null (no world).
  static AudioSystem* Current();

  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }

  // An invalid handle when the sound is refused (effects switched off for a one-shot, out of range,
  // at the cap) or the clip is null. Loops start while effects are off (silent), so switching sound back
  // on brings back the engine's note.
  AudioHandle Play(const AudioClip* clip, const PlayParams& p);
  void Stop(AudioHandle h);
  bool IsPlaying(AudioHandle h) const;
  void SetVolume(AudioHandle h, float volume);
  void SetPitch(AudioHandle h, float pitch);
  void SetPosition(AudioHandle h, Vector3 position);

  // Fades the playing music out and `clip` in over `fadeSeconds`; the clip already playing (or fading in)
  // carries on. Music always loops. Null fades the music out.
  void PlayMusic(const AudioClip* clip, float fadeSeconds = 1.f, float volume = 1.f);
  const AudioClip* music() const;

  // The two switches of the settings popup. Off mutes what plays; nothing is lost.
  void SetEffectsOn(bool on) { effectsOn_ = on; }
  void SetMusicOn(bool on) { musicOn_ = on; }
  bool effectsOn() const { return effectsOn_; }
  bool musicOn() const { return musicOn_; }

  int activeVoices() const;
  AudioFalloff falloff;
  // Where the listener is: the main camera's place, else the origin facing +z.
  AudioListener Listener() const;

  void OnEndOfFrame() override;

 private:
  struct Voice {
    uint32_t id = 0;  // 0: free
    const AudioClip* clip = nullptr;
    float volume = 1.f, pitch = 1.f;
    bool loop = false, positional = false, owned = false;
    Vector3 position;
    Ref<Object> owner;
    float age = 0.f;  // real seconds played, times pitch
    SpatialGain spatial;
  };
  struct MusicVoice {
    uint32_t id = 0;
    const AudioClip* clip = nullptr;
    float level = 0.f, target = 0.f, rate = 0.f;  // fade: level moves to target at rate per second
    float volume = 1.f;
  };

  Voice* Find(AudioHandle h);
  const Voice* Find(AudioHandle h) const;
  Voice* FreeVoiceFor(float loudness, bool& refused);
  void End(Voice& v, VoiceEnd how);
  uint32_t NextId();
  void Submit();

  std::array<Voice, kMaxVoices> voices_{};
  std::array<MusicVoice, 2> music_{};
  std::array<VoiceState, kMaxVoices + 2> submit_{};
  uint32_t nextId_ = 0;
  bool effectsOn_ = true, musicOn_ = true;
  // Clips are kept by the asset store, which goes with the world; the back end may mix them on another
  // thread, so it goes first.
  std::unique_ptr<AudioBackend> backend_;
};

// The game's entry points, on the current world's system (nothing happens without one).
class Audio {
 public:
  // A one-shot at a place in the world.
  static AudioHandle Play(const AudioClip* clip, Vector3 position, float volume = 1.f, float pitch = 1.f);
  // A one-shot heard the same from anywhere (UI clicks, stingers).
  static AudioHandle PlayUi(const AudioClip* clip, float volume = 1.f, float pitch = 1.f);
  // A loop that follows its owner until stopped or the owner is destroyed.
  static AudioHandle PlayLoop(const AudioClip* clip, Object& owner, Vector3 position, float volume = 1.f,
                              float pitch = 1.f);
  static void Stop(AudioHandle h);
  static void SetVolume(AudioHandle h, float volume);
  static void SetPitch(AudioHandle h, float pitch);
  static void SetPosition(AudioHandle h, Vector3 position);
  static void PlayMusic(const AudioClip* clip, float fadeSeconds = 1.f, float volume = 1.f);
  static void SetEffectsOn(bool on);
  static void SetMusicOn(bool on);
};

}  // namespace ih
