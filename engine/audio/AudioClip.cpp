/*
 * Turns WAV bytes into mono 16-bit clips and makes them loadable as assets. Static initialisation
 * registers LoadClip for ".wav"; LoadClip reads the whole file, hands the bytes to ReadWav and
 * wraps the samples in an AudioClip, and a refusal becomes an AssetError with the file's display
 * name. ReadWav works on bytes alone, so it can be run on files built in memory.
 */
#include "engine/audio/AudioClip.h"

#include <fstream>
#include <iterator>

#include "engine/assets/Resources.h"
#include "engine/reflect/TypeRegistry.h"

namespace fs = std::filesystem;

namespace ih {

IH_REGISTER_TYPE_(AudioClip, Object, TypeCategory::Object) {}

AudioClip::AudioClip(std::string assetPath, int sampleRate, std::vector<int16_t> samples)
    : assetPath_(std::move(assetPath)), sampleRate_(sampleRate), samples_(std::move(samples)) {
  // Reads the member, not the parameter, which has been moved from by now. "sounds/beep" gives the
  // name "beep".
  set_name(fs::path(assetPath_).filename().string());
}

float AudioClip::length() const {
  // Samples are mono, so their count is the frame count: 2,205 at 22,050 Hz last 0.1 s. A
  // default-built clip has rate 0 and reports 0.
  return sampleRate_ > 0 ? static_cast<float>(samples_.size()) / static_cast<float>(sampleRate_) : 0.f;
}

namespace {

constexpr int kMinRate = 8000;
constexpr int kMaxRate = 48000;
constexpr int kMaxSeconds = 60;

uint32_t U32(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24); }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

Object* LoadClip(const std::string& path, const fs::path& file) {
  const std::string shown = Resources::DisplayName(file);
  Resources::CheckedFileSize(file, shown);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw AssetError(shown, "", "cannot be opened");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  WavData wav;
  std::string error;
  if (!ReadWav(bytes, wav, error)) throw AssetError(shown, "", error);
  return new AudioClip(path, wav.sampleRate, std::move(wav.samples));
}

// The variable exists only so that its initialiser runs the registration at start-up.
[[maybe_unused]] const bool kWavLoader = [] {
  Resources::RegisterLoader(".wav", &LoadClip);
  return true;
}();

}  // namespace

bool ReadWav(std::span<const uint8_t> b, WavData& out, std::string& error) {
  if (b.size() < 12 || std::string_view(reinterpret_cast<const char*>(b.data()), 4) != "RIFF" ||
      std::string_view(reinterpret_cast<const char*>(b.data()) + 8, 4) != "WAVE") {
    error = "is not a WAV file (no RIFF/WAVE header)";
    return false;
  }
  int channels = 0, bits = 0;
  uint32_t rate = 0;
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string_view id(reinterpret_cast<const char*>(b.data()) + at, 4);
    const uint32_t len = U32(b.data() + at + 4);
    const size_t body = at + 8;
    // The loop condition ensures body <= b.size(), so the subtraction cannot wrap, whereas a huge
    // `len` could make a sum do so on a 32-bit size_t.
    if (len > b.size() - body) {
      error = "has a chunk that runs past the end of the file";
      return false;
    }
    if (id == "fmt ") {
      if (len < 16) {
        error = "has a format chunk shorter than 16 bytes";
        return false;
      }
      const uint16_t format = U16(b.data() + body);
      channels = U16(b.data() + body + 2);
      rate = U32(b.data() + body + 4);
      bits = U16(b.data() + body + 14);
      // 0xFFFE (extensible) carries plain PCM too; the sub-format is not checked beyond the bit depth.
      if (format != 1 && format != 0xFFFE) {
        error = "is not PCM (compressed WAVs are not read)";
        return false;
      }
      if (bits != 16) {
        error = "has " + std::to_string(bits) + "-bit samples, expected 16";
        return false;
      }
      if (channels != 1 && channels != 2) {
        error = "has " + std::to_string(channels) + " channels, expected 1 or 2";
        return false;
      }
      if (rate < kMinRate || rate > kMaxRate) {
        error = "has a sample rate of " + std::to_string(rate) + " Hz, expected 8000 to 48000";
        return false;
      }
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) {
        error = "has its data before its format chunk";
        return false;
      }
      const size_t frameBytes = static_cast<size_t>(channels) * 2;
      // A trailing part of a frame is dropped: 10 bytes of stereo make two frames.
      const size_t frames = len / frameBytes;
      if (frames == 0) {
        error = "has no samples";
        return false;
      }
      // Checked before the resize, so a refused length allocates nothing.
      if (frames > static_cast<size_t>(rate) * kMaxSeconds) {
        error = "is longer than 60 seconds";
        return false;
      }
      // `out` is first written here, after the last check, so a refused file leaves it as it was.
      out.sampleRate = static_cast<int>(rate);
      out.samples.resize(frames);
      const uint8_t* p = b.data() + body;
      for (size_t i = 0; i < frames; ++i, p += frameBytes) {
        int v = static_cast<int16_t>(U16(p));
        // The sum is an int: two samples of -32768 add up to -65536 and halve back to -32768
        // without overflow.
        if (channels == 2) v = (v + static_cast<int16_t>(U16(p + 2))) / 2;
        out.samples[i] = static_cast<int16_t>(v);
      }
      return true;
    }
    at = body + len + (len & 1u);  // chunks are padded to an even length
  }
  error = haveFormat ? "has no data chunk" : "has no format chunk";
  return false;
}

}  // namespace ih
