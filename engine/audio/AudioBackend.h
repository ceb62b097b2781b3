#pragma once
// What the audio system tells a back end: the voices it starts, refuses and ends, and once a frame the
// state of every voice playing. The window's back end mixes them to the device; the recording back end
// (headless runs and tests) only keeps what happened, so tests assert on sounds without a device.
#include <cstdint>
#include <map>
#include <span>
#include <vector>

namespace ih {

class AudioClip;

enum class AudioBus : uint8_t { Effects, Music };

// One playing voice as a back end mixes it this frame.
struct VoiceState {
  uint32_t id = 0;  // stays the same while the voice plays; a new voice gets a new id
  const AudioClip* clip = nullptr;
  float left = 0.f, right = 0.f;  // channel gains: volume, fall-off, pan and the bus switch together
  float pitch = 1.f;              // playback rate
  bool loop = false;
  AudioBus bus = AudioBus::Effects;
};

struct VoiceStart {
  uint32_t id = 0;
  const AudioClip* clip = nullptr;
  double time = 0;   // real seconds since the game started
  float volume = 1.f;  // as asked
  float gain = 1.f;    // distance fall-off (1 for sounds that are not positional)
  float pan = 0.f;
  float pitch = 1.f;
  bool loop = false;
  AudioBus bus = AudioBus::Effects;
};

enum class VoiceRefusal : uint8_t {
  VoiceCap,    // every voice was busy with a louder sound
  OutOfRange,  // beyond the fall-off's reach: silent anyway
};
enum class VoiceEnd : uint8_t { Finished, Stopped, Dropped /* for a louder sound, at the cap */ };

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void Started(const VoiceStart&) {}
  virtual void Refused(const AudioClip&, VoiceRefusal) {}
  virtual void Ended(uint32_t /*id*/, VoiceEnd) {}
  // Every voice that plays, effects and music, after the frame's changes.
  virtual void Submit(std::span<const VoiceState>) {}
};

// Keeps the most recent starts in a ring (fixed size, so a long headless run does not grow), counts per
// sound for the whole run, and the most voices it was ever asked to play at once.
class RecordingAudio : public AudioBackend {
 public:
  static constexpr size_t kKept = 4096;
  RecordingAudio();

  void Started(const VoiceStart& s) override;
  void Refused(const AudioClip& clip, VoiceRefusal why) override;
  void Ended(uint32_t id, VoiceEnd how) override;
  void Submit(std::span<const VoiceState> voices) override;

  // The kept starts, oldest first.
  std::vector<VoiceStart> starts() const;
  int startCount(const AudioClip* clip) const;
  int totalStarts() const { return totalStarts_; }
  int refusedCount(VoiceRefusal why) const { return refused_[static_cast<size_t>(why)]; }
  int endCount(VoiceEnd how) const { return ended_[static_cast<size_t>(how)]; }
  // Effect voices submitted at once, at most, and in the last frame.
  int maxEffectVoices() const { return maxEffects_; }
  int lastEffectVoices() const { return lastEffects_; }
  const std::vector<VoiceState>& lastSubmit() const { return last_; }
  void Clear();

 private:
  std::vector<VoiceStart> ring_;
  size_t next_ = 0;
  int totalStarts_ = 0;
  std::map<const AudioClip*, int> perClip_;  // a node per sound, made at its first start
  int refused_[2] = {};
  int ended_[3] = {};
  int maxEffects_ = 0, lastEffects_ = 0;
  std::vector<VoiceState> last_;
};

}  // namespace ih
