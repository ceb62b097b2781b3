/*
 * Plays the mixer's output through SDL_mixer's music hook. Submit opens the device at the first
 * voice and passes the voice list to VoiceMixer; SDL's audio thread calls Fill, which renders
 * blocks and fits them to the device's channels. lock_ guards the mixer between the two.
 */
#include "engine/audio/mixer/MixerAudio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"

namespace ih {

namespace {
constexpr int kRate = 44100;
constexpr int kBlockFrames = 1024;  // about 23 ms at 44.1 kHz
}  // namespace

MixerAudio::~MixerAudio() {
  // Other states hold nothing to release: Open cleans up after its own failures.
  if (state_ != State::Open) return;
  // Unhooked first, so that Fill is not called on an object being destroyed.
  Mix_HookMusic(nullptr, nullptr);
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudio::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(Str("audio: no sound (", SDL_GetError(), "); the game plays silently"));
    return false;
  }
  if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, kBlockFrames) != 0) {
    Log::Warning(Str("audio: no sound device (", Mix_GetError(), "); the game plays silently"));
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Uint16 format = 0;
  // The device may settle on another rate or channel count than asked for, so the mixer is built
  // from what it reports.
  if (!Mix_QuerySpec(&rate_, &format, &channels_) || format != AUDIO_S16SYS || channels_ < 1) {
    Log::Warning("audio: the sound device does not take 16-bit samples; the game plays silently");
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  {
    std::lock_guard<std::mutex> g(lock_);
    mixer_ = std::make_unique<VoiceMixer>(rate_);
    stereo_.assign(2 * kBlockFrames, 0);
  }
  // Hooked last, since Fill uses mixer_ and stereo_ without checking them.
  Mix_HookMusic(&MixerAudio::Fill, this);
  Log::Info(Str("audio: ", rate_, " Hz, ", channels_, " channel", channels_ == 1 ? "" : "s"));
  return true;
}

void MixerAudio::Submit(std::span<const VoiceState> voices) {
  if (state_ == State::Closed) {
    // Silence does not open the device, and a failed opening is not tried again.
    if (voices.empty()) return;
    state_ = Open() ? State::Open : State::Failed;
  }
  if (state_ != State::Open) return;
  std::lock_guard<std::mutex> g(lock_);
  mixer_->SetVoices(voices);
}

void MixerAudio::Fill(void* self, uint8_t* stream, int len) {
  auto& a = *static_cast<MixerAudio*>(self);
  const int ch = a.channels_;
  // `len` is in bytes: 4,096 for stereo make 1,024 frames.
  const int frames = len / (2 * ch);
  auto* out = reinterpret_cast<int16_t*>(stream);
  std::lock_guard<std::mutex> g(a.lock_);
  // stereo_ holds kBlockFrames frames, so a longer request is filled in pieces.
  for (int done = 0; done < frames; done += kBlockFrames) {
    const int n = std::min(kBlockFrames, frames - done);
    a.mixer_->RenderS16(a.stereo_, n);
    int16_t* o = out + static_cast<size_t>(done) * ch;
    if (ch == 2) {
      std::memcpy(o, a.stereo_.data(), sizeof(int16_t) * 2 * static_cast<size_t>(n));
      continue;
    }
    for (int i = 0; i < n; ++i) {
      const int l = a.stereo_[2 * i], r = a.stereo_[2 * i + 1];
      if (ch == 1) {
        o[i] = static_cast<int16_t>((l + r) / 2);
      } else {
        o[i * ch] = static_cast<int16_t>(l);
        o[i * ch + 1] = static_cast<int16_t>(r);
        for (int c = 2; c < ch; ++c) o[i * ch + c] = 0;
      }
    }
  }
}

}  // namespace ih
