/*
 * Checks MixerAudio end to end without a sound card. A post-mix callback on the device's thread
 * adds up how loud each finished block is, and the test thread waits for whole blocks to pass
 * before reading the sum. The second test names a driver that cannot open and looks at the state
 * and the log instead.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/mixer/MixerAudio.h"
#include "engine/core/Log.h"

namespace ih {
namespace {

// Added to on the device's thread while the test's thread reads and resets it, hence atomic.
std::atomic<long long> gEnergy{0};
std::atomic<int> gBlocks{0};

// Absolute values are summed because a tone's positive and negative halves would cancel; the total
// is zero only for pure silence. Energy is added before the block is counted, so a waiter that
// sees the new count has that block's energy too.
void SumOutput(void*, Uint8* stream, int len) {
  const auto* s = reinterpret_cast<const int16_t*>(stream);
  long long e = 0;
  for (int i = 0; i < len / 2; ++i) e += std::abs(static_cast<int>(s[i]));
  gEnergy += e;
  ++gBlocks;
}

// Waits for the device's thread to mix `blocks` more blocks (the dummy driver asks for them in real
// time), two seconds at most.
bool WaitBlocks(int blocks) {
  const int target = gBlocks + blocks;
  for (int i = 0; i < 200 && gBlocks < target; ++i) SDL_Delay(10);
  return gBlocks >= target;
}

AudioClip Tone() {
  std::vector<int16_t> s(22050);
  // One second at about 210 Hz (0.06 rad * 22050 / 2 pi), peaking at 12000 of 32767.
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<int16_t>(12000 * std::sin(0.06 * static_cast<double>(i)));
  return AudioClip("sounds/tone", 22050, std::move(s));
}

// Through SDL's dummy driver (no sound card): what the mixer hands the device is really the voice.
TEST(MixerAudio, TheDeviceReceivesTheMixedVoicesAndSilenceWithoutThem) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  Log::SetConsole(false);
  // Declared outside the inner block so the clip outlives the mixer: the voice holds only a
  // pointer to it.
  const AudioClip tone = Tone();
  {
    MixerAudio audio;
    audio.Submit({});
    EXPECT_EQ(audio.state(), MixerAudio::State::Closed) << "nothing to play yet: the device stays closed";
    const VoiceState v{1, &tone, 0.7f, 0.7f, 1.f, true, AudioBus::Effects};
    audio.Submit(std::span<const VoiceState>(&v, 1));
    ASSERT_EQ(audio.state(), MixerAudio::State::Open);
    EXPECT_GT(audio.rate(), 0);
    Mix_SetPostMix(&SumOutput, nullptr);
    ASSERT_TRUE(WaitBlocks(2));
    gEnergy = 0;
    ASSERT_TRUE(WaitBlocks(2));
    EXPECT_GT(gEnergy.load(), 0) << "a playing voice reaches the device";

    audio.Submit({});
    ASSERT_TRUE(WaitBlocks(2));  // the block being mixed when the voice went
    gEnergy = 0;
    ASSERT_TRUE(WaitBlocks(2));
    EXPECT_EQ(gEnergy.load(), 0) << "and stops when the voice goes";
    Mix_SetPostMix(nullptr, nullptr);
  }
  Log::SetConsole(true);
}

TEST(MixerAudio, WithoutADeviceOneWarningAndSilence) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Log::SetConsole(false);
  LogCapture log;
  const AudioClip tone = Tone();
  {
    MixerAudio audio;
    const VoiceState v{1, &tone, 0.7f, 0.7f, 1.f, true, AudioBus::Effects};
    // Five frames with a voice, so a warning per attempt would leave five log entries, not one.
    for (int i = 0; i < 5; ++i) audio.Submit(std::span<const VoiceState>(&v, 1));
    EXPECT_EQ(audio.state(), MixerAudio::State::Failed);
  }
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_EQ(log.entries()[0].level, LogLevel::Warning);
  EXPECT_NE(log.entries()[0].message.find("the game plays silently"), std::string::npos) << log.entries()[0].message;
  Log::SetConsole(true);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace ih
