// What sound costs: a frame of the audio system with its voices busy, beside an empty frame of the same
// world, and the device's mixing of every voice against the real time it stands for.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/VoiceMixer.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace ih {
namespace {

std::unique_ptr<AudioClip> Tone(float seconds) {
  std::vector<int16_t> s(static_cast<size_t>(22050 * seconds));
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(9000 * std::sin(0.05 * static_cast<double>(i)));
  return std::make_unique<AudioClip>("sounds/tone", 22050, std::move(s));
}

// Baseline: the same world ticking with nothing playing.
void BM_FrameSilent(benchmark::State& state) {
  Log::SetConsole(false);
  World world;
  world.Tick(1.f / 60.f);
  for (auto _ : state) world.Tick(1.f / 60.f);
}
BENCHMARK(BM_FrameSilent)->Unit(benchmark::kMicrosecond);

// Every voice busy: a looped note moved each frame and shots started faster than they end, so the cap
// drops the quietest every frame.
void BM_FrameBusyVoices(benchmark::State& state) {
  Log::SetConsole(false);
  World world;
  AudioSystem* audio = world.GetSystem<AudioSystem>();
  auto loop = Tone(0.5f), shot = Tone(0.3f);
  auto* car = new GameObject("Car");
  const AudioHandle note = Audio::PlayLoop(loop.get(), *car, {0, 0, 0});
  audio->PlayMusic(loop.get(), 1.f);
  int i = 0;
  auto frame = [&] {
    for (int k = 0; k < 4; ++k, ++i)
      Audio::Play(shot.get(), {static_cast<float>(i % 30), 0, 10}, 0.3f + 0.01f * static_cast<float>(i % 50));
    Audio::SetPitch(note, 1.f + 0.001f * static_cast<float>(i % 300));
    Audio::SetPosition(note, {static_cast<float>(i % 20), 0, 0});
    world.Tick(1.f / 60.f);
  };
  for (int w = 0; w < 60; ++w) frame();
  for (auto _ : state) frame();
  state.counters["voices"] = audio->activeVoices();
}
BENCHMARK(BM_FrameBusyVoices)->Unit(benchmark::kMicrosecond);

// The device's side: one second of 44.1 kHz stereo from every track the mixer holds, pitched.
void BM_MixOneSecond(benchmark::State& state) {
  auto clip = Tone(1.f);
  VoiceMixer mixer(44100);
  std::vector<VoiceState> voices;
  for (uint32_t v = 1; v <= static_cast<uint32_t>(VoiceMixer::kMaxTracks); ++v)
    voices.push_back({v, clip.get(), 0.3f, 0.2f, 0.8f + 0.02f * static_cast<float>(v), true, AudioBus::Effects});
  mixer.SetVoices(voices);
  std::vector<int16_t> out(2 * 44100);
  for (auto _ : state) {
    mixer.RenderS16(out, 44100);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["tracks"] = mixer.trackCount();
}
BENCHMARK(BM_MixOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ih
BENCHMARK_MAIN();
