#pragma once
// Mixes the voices the audio system submits into interleaved stereo for a device: resampling for pitch
// (linear), looping, and gains ramped over each block so that a moving sound does not crackle. It keeps
// each voice's play position between blocks by id. No allocation: the tables are fixed.
//
// Not thread-safe by itself: the device's back end guards it, since voices come from the game's
// thread and blocks are asked for on the device's.
#include <array>
#include <cstdint>
#include <span>

#include "engine/audio/Audio.h"

namespace ih {

class VoiceMixer {
 public:
  static constexpr int kMaxTracks = AudioSystem::kMaxVoices + 2;

  explicit VoiceMixer(int outputRate = 44100) : outputRate_(outputRate) {}
  int outputRate() const { return outputRate_; }

  // The voices to play from now on; a voice not in the list stops, a new id starts from its beginning.
  // Voices past kMaxTracks are ignored.
  void SetVoices(std::span<const VoiceState> voices);
  // Writes `frames` stereo frames (left, right, ...) in -1..1.
  void Render(std::span<float> stereo, int frames);
  // The same as 16-bit samples, clipped.
  void RenderS16(std::span<int16_t> stereo, int frames);

  int trackCount() const { return count_; }

 private:
  struct Track {
    VoiceState v;
    double cursor = 0;         // in source samples
    float lastLeft = 0.f, lastRight = 0.f;
    bool done = false;         // a one-shot that reached its end
  };
  int outputRate_;
  std::array<Track, kMaxTracks> tracks_{}, spare_{};
  int count_ = 0;
  std::array<float, 2048> block_{};  // RenderS16's scratch: 1,024 frames at a time
};

}  // namespace ih
