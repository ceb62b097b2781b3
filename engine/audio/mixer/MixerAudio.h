#pragma once
// The window's audio back end: SDL2_mixer opens the device and this mixes the audio system's voices
// into it (SDL2_mixer's own channels cannot change a sound's pitch, which the engine note needs). The
// device is opened at the first frame with something to play; when none opens, one warning is logged
// and the game plays on silently.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/VoiceMixer.h"

namespace ih {

class MixerAudio : public AudioBackend {
 public:
  MixerAudio() = default;
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  void Submit(std::span<const VoiceState> voices) override;

  enum class State { Closed, Open, Failed };
  State state() const { return state_; }
  // The device's rate and channels once open.
  int rate() const { return rate_; }
  int channels() const { return channels_; }

 private:
  bool Open();
  static void Fill(void* self, uint8_t* stream, int len);

  State state_ = State::Closed;
  int rate_ = 0, channels_ = 0;
  std::mutex lock_;  // the mixer and its scratch: voices come from the game, blocks from the device
  std::unique_ptr<VoiceMixer> mixer_;
  std::vector<int16_t> stereo_;
};

}  // namespace ih
