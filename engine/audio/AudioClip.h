#pragma once
// A sound: a mono 16-bit WAV under assets/ (assets/sounds/blast.wav loads as "sounds/blast"). The
// samples are read once and kept for the world's life, so starting a sound never touches the disk.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace ih {

class AudioClip : public Object {
 public:
  AudioClip() = default;
  AudioClip(std::string assetPath, int sampleRate, std::vector<int16_t> samples);

  const std::string& assetPath() const { return assetPath_; }
  int sampleRate() const { return sampleRate_; }
  std::span<const int16_t> samples() const { return samples_; }
  // Seconds at pitch 1.
  float length() const;

 private:
  std::string assetPath_;
  int sampleRate_ = 0;
  std::vector<int16_t> samples_;
};

// What the loader accepts: PCM, 16 bits, one or two channels (two are mixed down: positional sound
// pans itself), 8,000 to 48,000 Hz, at most 60 s. False with the reason in `error` otherwise.
struct WavData {
  int sampleRate = 0;
  std::vector<int16_t> samples;
};
bool ReadWav(std::span<const uint8_t> bytes, WavData& out, std::string& error);

}  // namespace ih
