/*
 * Tests sound placement, WAV reading, the voice rules and mixing. The placement, reading and
 * mixing tests call their functions directly, mostly on data built in memory; one loading test
 * goes through a scratch folder. The AudioTest fixture instead ticks a World and reads what
 * AudioSystem handed to a RecordingAudio back end: a test plays sounds, advances frames, then
 * looks at the last submitted voices.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "engine/assets/Resources.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/VoiceMixer.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/testing/AllocCounter.h"
#include "engine/testing/ScratchDir.h"

namespace ih {
namespace {

// ---- placing a sound

TEST(AudioMath, FallOffAndPanFollowWhereTheSoundIsFromTheListener) {
  const AudioListener l{{0, 0, 0}, {1, 0, 0}};
  const AudioFalloff f{10.f, 100.f};
  // Expected values follow from the near range of 10: at 40 units the gain is 10 / 40 = 0.25, and
  // at 5 units to the right the pan is narrowed by 5 / 10 to 0.5. The diagonal sound is
  // sqrt(1800), about 42.4 units away, and 30 of them sideways give a pan of 0.707.
  struct Case {
    const char* what;
    Vector3 at;
    float gain, pan;
  } cases[] = {
      {"at the listener: full and centred", {0, 0, 0}, 1.f, 0.f},
      {"ahead inside the near range", {0, 0, 8}, 1.f, 0.f},
      {"behind is centred too", {0, 0, -40}, 0.25f, 0.f},
      {"hard right, twice the near range", {20, 0, 0}, 0.5f, 1.f},
      {"hard left", {-20, 0, 0}, 0.5f, -1.f},
      {"right but close: narrowed", {5, 0, 0}, 1.f, 0.5f},
      {"diagonal", {30, 0, 30}, 10.f / std::sqrt(1800.f), std::sqrt(0.5f)},
      {"past the reach: silent", {0, 0, 101}, 0.f, 0.f},
      {"a broken position is silent, not loud",
       {std::numeric_limits<float>::quiet_NaN(), 0, 0}, 0.f, 0.f},
  };
  for (const Case& c : cases) {
    const SpatialGain s = Spatialize(l, c.at, f);
    EXPECT_NEAR(s.gain, c.gain, 1e-4f) << c.what;
    EXPECT_NEAR(s.pan, c.pan, 1e-4f) << c.what;
  }
  // The listener's right decides the side: turned round, the same sound is on the left.
  EXPECT_NEAR(Spatialize({{0, 0, 0}, {-1, 0, 0}}, {20, 0, 0}, f).pan, -1.f, 1e-5f);
}

TEST(AudioMath, PanKeepsThePowerOfTheSound) {
  // The squares of the cosine and sine add up to 1, so the power is the gain squared, 0.8 * 0.8 =
  // 0.64, at each pan. The 7 is out of range and must be clamped to hard right.
  for (float pan : {-1.f, -0.5f, 0.f, 0.3f, 1.f, 7.f}) {
    const StereoGains g = PanGains(pan, 0.8f);
    EXPECT_NEAR(g.left * g.left + g.right * g.right, 0.64f, 1e-5f) << pan;
  }
  // Near rather than equal, because the cosine of a float pi/2 is not exactly 0.
  EXPECT_NEAR(PanGains(-1.f).right, 0.f, 1e-6f);
  EXPECT_NEAR(PanGains(1.f).left, 0.f, 1e-6f);
  EXPECT_NEAR(PanGains(0.f).left, PanGains(0.f).right, 1e-6f);
}

// ---- reading sound files

std::vector<uint8_t> Wav(int channels, int rate, int bits, const std::vector<int16_t>& samples, int format = 1) {
  // Writes the file byte by byte, low byte first, so the result does not depend on the host's byte
  // order. `samples` is interleaved and is written as 16-bit whatever `bits` says; that is enough
  // for the 8-bit case, which the reader refuses at the format chunk, before it gets to the data.
  std::vector<uint8_t> b;
  auto put32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  auto put16 = [&](uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
  tag("RIFF");
  // The RIFF size can stay 0, since ReadWav goes by the length of the buffer and of each chunk.
  put32(0);
  tag("WAVE");
  tag("LIST");  // an odd-sized chunk the reader must step over, padding included
  put32(3);
  tag("abcd");
  tag("fmt ");
  put32(16);
  put16(static_cast<uint32_t>(format));
  put16(static_cast<uint32_t>(channels));
  put32(static_cast<uint32_t>(rate));
  // ReadWav skips this byte rate and the frame size after it. For 22,050 Hz mono at 16 bits they
  // are 44,100 and 2.
  put32(static_cast<uint32_t>(rate * channels * bits / 8));
  put16(static_cast<uint32_t>(channels * bits / 8));
  put16(static_cast<uint32_t>(bits));
  tag("data");
  put32(static_cast<uint32_t>(samples.size() * 2));
  for (int16_t s : samples) put16(static_cast<uint16_t>(s));
  return b;
}

TEST(AudioClip, ReadsMonoAndStereoPcmAndRefusesTheRest) {
  WavData w;
  std::string error;
  ASSERT_TRUE(ReadWav(Wav(1, 22050, 16, {1, -2, 300}), w, error)) << error;
  EXPECT_EQ(w.sampleRate, 22050);
  EXPECT_EQ(w.samples, (std::vector<int16_t>{1, -2, 300}));
  // The first pair averages to 200. The second adds up to -65536, which would wrap if it were
  // summed in 16 bits.
  ASSERT_TRUE(ReadWav(Wav(2, 44100, 16, {100, 300, -32768, -32768}), w, error)) << error;
  EXPECT_EQ(w.samples, (std::vector<int16_t>{200, -32768})) << "stereo is mixed down to one channel";

  std::vector<uint8_t> truncated = Wav(1, 22050, 16, {1, 2, 3, 4});
  // The data chunk still claims 8 bytes but only 5 are left.
  truncated.resize(truncated.size() - 3);
  std::vector<uint8_t> noData = Wav(1, 22050, 16, {1});
  // An 8-byte chunk header and one 2-byte sample make the 10, so the file ends cleanly after its
  // format chunk.
  noData.resize(noData.size() - 10);  // cuts the data chunk off
  struct Case {
    std::vector<uint8_t> bytes;
    const char* error;
  } cases[] = {
      {{'R', 'I', 'F', 'F'}, "is not a WAV file (no RIFF/WAVE header)"},
      {Wav(1, 22050, 8, {1}), "has 8-bit samples, expected 16"},
      {Wav(1, 22050, 16, {1}, 3), "is not PCM (compressed WAVs are not read)"},
      {Wav(3, 22050, 16, {1, 2, 3}), "has 3 channels, expected 1 or 2"},
      {Wav(1, 96000, 16, {1}), "has a sample rate of 96000 Hz, expected 8000 to 48000"},
      {Wav(1, 22050, 16, {}), "has no samples"},
      {truncated, "has a chunk that runs past the end of the file"},
      {noData, "has no data chunk"},
  };
  for (const Case& c : cases) {
    // Without this, a refusal that set no message could pass on the text left by the row before.
    error.clear();
    EXPECT_FALSE(ReadWav(c.bytes, w, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

// A sound is an asset like any other: loaded by path, and a broken file is an error naming it, not a crash.
TEST(AudioClip, LoadsFromTheAssetsFolderAndABrokenFileNamesItself) {
  Log::SetConsole(false);
  const std::filesystem::path dir = testing::ScratchDir("audio");
  std::filesystem::create_directories(dir / "sounds");
  auto put = [&](const char* name, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before anything loads it.
    std::ofstream(dir / "sounds" / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                  static_cast<std::streamsize>(bytes.size()));
  };
  put("beep.wav", Wav(1, 22050, 16, std::vector<int16_t>(2205, 100)));
  put("broken.wav", Wav(1, 22050, 8, {1, 2}));
  // The root is shared by the whole process, so it is kept here and put back at the end.
  const std::filesystem::path root = Resources::Root();
  Resources::SetRoot(dir);
  {
    // The inner scope ends the world and the log capture before the root is put back and the
    // folder is removed.
    World world;
    LogCapture log;
    const AudioClip* beep = Resources::Load<AudioClip>("sounds/beep");
    ASSERT_NE(beep, nullptr);
    EXPECT_EQ(beep->name(), "beep");
    EXPECT_FLOAT_EQ(beep->length(), 0.1f);
    // The loader's exception does not reach the caller: a failed load shows up as null plus a
    // logged error.
    EXPECT_EQ(Resources::Load<AudioClip>("sounds/broken"), nullptr);
    EXPECT_TRUE(log.Contains("sounds/broken.wav")) << "the error names the file";
    EXPECT_TRUE(log.Contains("has 8-bit samples, expected 16"));
  }
  Resources::SetRoot(root);
  std::filesystem::remove_all(dir);
  Log::SetConsole(true);
}

// ---- the voices

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetConsole(false);
    audio = world.GetSystem<AudioSystem>();
    ASSERT_NE(audio, nullptr);
    // The cast is unchecked and relies on the world's audio back end being a RecordingAudio.
    rec = static_cast<RecordingAudio*>(&audio->backend());
    // 0.5 s and 2 s at 1 kHz; the numbers only need to be easy to count.
    shortClip = std::make_unique<AudioClip>("sounds/short", 8000, std::vector<int16_t>(4000, 1000));
    // 16,000 samples at 8,000 Hz last 2 s; the 4,000 of the short clip last 0.5 s.
    longClip = std::make_unique<AudioClip>("sounds/long", 8000, std::vector<int16_t>(16000, 1000));
  }
  void TearDown() override { Log::SetConsole(true); }

  void Frames(int n, float dt = 0.1f) {
    // Voices are submitted from the tick, so a change made through `audio` shows in Submitted only
    // after a frame. The default step makes ten frames one second.
    for (int i = 0; i < n; ++i) world.Tick(dt);
  }
  AudioHandle Shot(float volume, Vector3 at = {}, const AudioClip* clip = nullptr) {
    // Uses the 2 s clip unless told otherwise, so shots outlast tests that run only a few frames.
    PlayParams p;
    p.volume = volume;
    p.positional = true;
    p.position = at;
    return audio->Play(clip ? clip : longClip.get(), p);
  }
  AudioHandle Loop(float volume, Object* owner = nullptr) {
    PlayParams p;
    p.volume = volume;
    p.loop = true;
    p.owner = owner;
    return audio->Play(longClip.get(), p);
  }
  // Finds a voice in the latest submission by its handle's id. Null means that it has ended or has
  // not been submitted yet. Ask again after each tick instead of keeping the pointer.
  const VoiceState* Submitted(AudioHandle h) const {
    for (const VoiceState& v : rec->lastSubmit())
      if (v.id == h.id) return &v;
    return nullptr;
  }

  World world;
  AudioSystem* audio = nullptr;
  RecordingAudio* rec = nullptr;
  std::unique_ptr<AudioClip> shortClip, longClip;
};

TEST_F(AudioTest, AtTheCapTheQuietestOneShotGivesWayAndAQuieterSoundIsRefused) {
  const AudioHandle engine = Loop(0.05f);
  std::vector<AudioHandle> shots;
  // One loop and kMaxVoices - 1 shots fill the cap exactly. The volumes rise from 0.11, so
  // shots.front() is the quietest one-shot, while the loop at 0.05 is quieter still.
  for (int i = 1; i < AudioSystem::kMaxVoices; ++i) shots.push_back(Shot(0.1f + 0.01f * static_cast<float>(i)));
  ASSERT_EQ(audio->activeVoices(), AudioSystem::kMaxVoices);

  const AudioHandle loud = Shot(0.9f);
  ASSERT_TRUE(loud);
  EXPECT_FALSE(audio->IsPlaying(shots.front())) << "the quietest one-shot made room";
  EXPECT_TRUE(audio->IsPlaying(engine)) << "a loop is kept while a one-shot can give way, though it is quieter";
  EXPECT_EQ(rec->endCount(VoiceEnd::Dropped), 1);

  EXPECT_FALSE(Shot(0.05f)) << "quieter than everything playing";
  EXPECT_EQ(rec->refusedCount(VoiceRefusal::VoiceCap), 1);
  // Far away counts as quiet: a blast at the edge of hearing does not cut a near shot short.
  EXPECT_FALSE(Shot(0.5f, {0, 0, 130}));
  // 500 units is past the default reach of 140, so the reason is OutOfRange although the cap is
  // full as well; the two refusals are counted apart.
  EXPECT_FALSE(Shot(1.f, {0, 0, 500})) << "out of range";
  EXPECT_EQ(rec->refusedCount(VoiceRefusal::OutOfRange), 1);
  Frames(1);
  EXPECT_EQ(rec->maxEffectVoices(), AudioSystem::kMaxVoices);
  EXPECT_EQ(audio->activeVoices(), AudioSystem::kMaxVoices);
}

TEST_F(AudioTest, OneShotsEndAfterTheirLengthInRealTimeAtTheirPitch) {
  const AudioHandle normal = Shot(1.f, {}, shortClip.get());
  PlayParams fast;
  fast.pitch = 2.f;
  const AudioHandle quick = audio->Play(shortClip.get(), fast);
  Time::set_timeScale(0.f);  // a paused game (the level-up offer) still hears its chime end
  // 0.2 s have passed, short of both ends. The next frame makes 0.3 s, past the quick shot's 0.25
  // s, and two more reach the normal one's 0.5 s.
  Frames(2);
  EXPECT_TRUE(audio->IsPlaying(normal));
  EXPECT_TRUE(audio->IsPlaying(quick));
  Frames(1);
  EXPECT_FALSE(audio->IsPlaying(quick)) << "0.5 s at double speed is 0.25 s";
  EXPECT_TRUE(audio->IsPlaying(normal));
  Frames(2);
  EXPECT_FALSE(audio->IsPlaying(normal));
  EXPECT_EQ(rec->endCount(VoiceEnd::Finished), 2);
  // The scale is set through a static call, so it would carry over into later tests.
  Time::set_timeScale(1.f);
}

TEST_F(AudioTest, ALoopEndsWithItsOwnerAndFollowsWhatTheGameSets) {
  auto* car = new GameObject("Car");
  const AudioHandle note = Loop(0.5f, car);
  // 30 frames are 3 s, longer than the 2 s clip, so the loop must have wrapped at least once.
  Frames(30);
  EXPECT_TRUE(audio->IsPlaying(note)) << "loops do not run out";
  audio->SetPitch(note, 1.7f);
  audio->SetVolume(note, 0.25f);
  Frames(1);
  ASSERT_NE(Submitted(note), nullptr);
  EXPECT_FLOAT_EQ(Submitted(note)->pitch, 1.7f);
  // The voice has no position, so it is centred, and its volume goes through the equal-power law:
  // about 0.177 on each side.
  EXPECT_NEAR(Submitted(note)->left, PanGains(0.f, 0.25f).left, 1e-6f);
  audio->SetPitch(note, 100.f);
  Frames(1);
  // A pitch of 100 is limited to kMaxPitch, not refused.
  EXPECT_FLOAT_EQ(Submitted(note)->pitch, AudioSystem::kMaxPitch);

  Destroy(car);
  // One tick is enough both to end the voice and to take it out of the submission.
  Frames(1);
  EXPECT_FALSE(audio->IsPlaying(note)) << "a destroyed car takes its engine note with it";
  EXPECT_EQ(Submitted(note), nullptr);
}

TEST_F(AudioTest, ThePositionalSoundIsHeardFromTheMainCamera) {
  auto* cam = new GameObject("Main Camera");
  cam->set_tag("MainCamera");
  cam->AddComponent<Camera>();
  // With a near range of 10, the sound 20 units away has gain 10 / 20 = 0.5, and hard right puts
  // all of it on one side.
  audio->falloff = {10.f, 100.f};
  const AudioHandle h = Shot(1.f, {20, 0, 0});
  Frames(1);
  ASSERT_NE(Submitted(h), nullptr);
  EXPECT_NEAR(Submitted(h)->left, 0.f, 1e-5f);
  EXPECT_NEAR(Submitted(h)->right, 0.5f, 1e-5f);
  // The camera turns round and closes in: the sound is now on its left and louder.
  cam->transform().set_position({10, 0, 0});
  // Half a turn about the vertical points the camera's right along -x. The sound is now 10 units
  // away, just at the near range, so the gain is 1 and the pan is a full -1 without narrowing.
  cam->transform().set_rotation(Quaternion::Euler(0, 180, 0));
  Frames(1);
  EXPECT_NEAR(Submitted(h)->left, 1.f, 1e-5f);
  EXPECT_NEAR(Submitted(h)->right, 0.f, 1e-5f);
}

TEST_F(AudioTest, TheSwitchesMuteWhatPlaysAndLoseNothing) {
  const AudioHandle note = Loop(0.5f);
  audio->PlayMusic(longClip.get(), 0.f);
  audio->SetEffectsOn(false);
  audio->SetMusicOn(false);
  EXPECT_FALSE(Shot(1.f)) << "no new one-shots while sound is off";
  const AudioHandle later = Loop(0.5f);
  EXPECT_TRUE(later) << "a loop started meanwhile is kept, silent";
  Frames(1);
  // Gains are not negative here, so a sum of 0 means that both sides are silent.
  for (const VoiceState& v : rec->lastSubmit()) EXPECT_EQ(v.left + v.right, 0.f) << v.id;
  // The two loops and the music stay in the submission while muted, which lets them come back
  // without a restart; the refused shot is not among them.
  ASSERT_EQ(rec->lastSubmit().size(), 3u);

  audio->SetEffectsOn(true);
  Frames(1);
  EXPECT_GT(Submitted(note)->left, 0.f);
  EXPECT_GT(Submitted(later)->left, 0.f);
  for (const VoiceState& v : rec->lastSubmit()) {
    if (v.bus == AudioBus::Music) {
      EXPECT_EQ(v.left, 0.f) << "the music has a switch of its own";
    }
  }
  audio->SetMusicOn(true);
  Frames(1);
  for (const VoiceState& v : rec->lastSubmit()) {
    if (v.bus == AudioBus::Music) {
      // Music is submitted at 1 on each side, not at the 0.707 of a centred effect.
      EXPECT_FLOAT_EQ(v.left, 1.f);
    }
  }
}

TEST_F(AudioTest, MusicCrossFades) {
  // The left gain stands for the level, as music has equal sides. -1 tells a tune that has left
  // the submission from one that is merely at 0.
  auto level = [&](const AudioClip* c) {
    for (const VoiceState& v : rec->lastSubmit())
      if (v.bus == AudioBus::Music && v.clip == c) return v.left;
    return -1.f;  // not playing
  };
  audio->PlayMusic(shortClip.get(), 0.2f);
  Frames(2);
  EXPECT_FLOAT_EQ(level(shortClip.get()), 1.f);
  EXPECT_EQ(rec->totalStarts(), 1);
  audio->PlayMusic(shortClip.get(), 0.2f);
  EXPECT_EQ(rec->totalStarts(), 1) << "the tune already playing carries on";

  audio->PlayMusic(longClip.get(), 1.f);
  // Five frames are half of the 1 s fade, so the linear ramps cross at 0.5.
  Frames(5);
  EXPECT_NEAR(level(shortClip.get()), 0.5f, 1e-4f);
  EXPECT_NEAR(level(longClip.get()), 0.5f, 1e-4f);
  EXPECT_EQ(audio->music(), longClip.get());
  Frames(5);
  EXPECT_EQ(level(shortClip.get()), -1.f) << "faded out and ended";
  EXPECT_FLOAT_EQ(level(longClip.get()), 1.f);

  // Back to the first tune halfway through: it comes back in while the second goes.
  audio->PlayMusic(shortClip.get(), 1.f);
  // Leaves both tunes at 0.5. The two frames after the next switch move each by 0.2, to 0.7 and
  // 0.3; a restart from 0 would give the long tune only 0.2.
  Frames(5);
  audio->PlayMusic(longClip.get(), 1.f);
  Frames(2);
  EXPECT_NEAR(level(longClip.get()), 0.7f, 1e-4f) << "picked up where it was";
  EXPECT_NEAR(level(shortClip.get()), 0.3f, 1e-4f);
  // A null clip fades the music out with nothing to follow it.
  audio->PlayMusic(nullptr, 0.1f);
  Frames(2);
  EXPECT_EQ(audio->music(), nullptr);
  EXPECT_TRUE(rec->lastSubmit().empty());
}

TEST_F(AudioTest, PlayingAndMixingAllocateNothingOnceWarm) {
  auto* car = new GameObject("Car");
  const AudioHandle note = Loop(0.5f, car);
  audio->PlayMusic(longClip.get(), 0.5f);
  // The recording back end is paired with a mixer by hand, so that the count covers mixing as well
  // as the game's side.
  VoiceMixer mixer(44100);
  std::vector<int16_t> out(2 * 4096);
  auto frame = [&](int i) {
    Shot(0.5f + 0.01f * static_cast<float>(i % 40), {static_cast<float>(i % 7), 0, 3});
    audio->SetPitch(note, 1.f + 0.01f * static_cast<float>(i % 50));
    audio->SetPosition(note, {0, 0, static_cast<float>(i % 9)});
    world.Tick(1 / 60.f);
    mixer.SetVoices(rec->lastSubmit());
    // 735 frames are one sixtieth of a second at 44,100 Hz, matching the tick.
    mixer.RenderS16(out, 735);
  };
  // 120 frames are 2 s, the length of the clip, so shots have piled up and the buffers have
  // reached their working size before counting starts.
  for (int i = 0; i < 120; ++i) frame(i);
  testing::AllocationScope scope;
  for (int i = 120; i < 600; ++i) frame(i);
  EXPECT_EQ(scope.count(), 0u);
  // Without a drop, the zero above would say nothing about the path that replaces a voice.
  EXPECT_GT(rec->endCount(VoiceEnd::Dropped), 0) << "the cap was reached";
}

// ---- mixing

TEST(VoiceMixer, ResamplesPansLoopsAndEndsVoices) {
  // A ramp 0..7 at 11,025 Hz mixed at 22,050 Hz: pitch 1 reads half a source sample per frame.
  std::vector<int16_t> ramp;
  // A step of 4096 is 4096 / 32768 = 0.125 after conversion to float.
  for (int i = 0; i < 8; ++i) ramp.push_back(static_cast<int16_t>(i * 4096));
  AudioClip clip("sounds/ramp", 11025, ramp);
  VoiceMixer m(22050);
  std::vector<float> out(2 * 20);

  m.SetVoices(std::vector<VoiceState>{{1, &clip, 0.f, 1.f, 1.f, false, AudioBus::Effects}});
  m.Render(out, 20);
  // Frame i reads source position i / 2, worth 0.0625 * i. Frame 15 falls at 7.5, where there is
  // no next sample and the last one is held, so neither this loop nor the next checks it. Frame 16
  // reaches 8, the end.
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(out[2 * i], 0.f) << "panned right: nothing on the left";
    EXPECT_NEAR(out[2 * i + 1], 0.125f * 0.5f * static_cast<float>(i), 1e-5f) << "linear between samples, frame " << i;
  }
  for (int i = 16; i < 20; ++i) EXPECT_EQ(out[2 * i + 1], 0.f) << "a one-shot ends after its last sample";

  // A loop at double pitch reads a whole source sample per frame and wraps round.
  m.SetVoices(std::vector<VoiceState>{{2, &clip, 1.f, 1.f, 2.f, true, AudioBus::Effects}});
  m.Render(out, 20);
  for (int i = 0; i < 20; ++i) EXPECT_NEAR(out[2 * i], 0.125f * static_cast<float>(i % 8), 1e-5f) << i;

  // The same id again carries on where it was; a gain change ramps over the block instead of jumping.
  m.SetVoices(std::vector<VoiceState>{{2, &clip, 0.f, 0.f, 2.f, true, AudioBus::Effects}});
  // Render steps the gain before using it, so the first of eight frames has 7/8 of the old gain
  // and the eighth arrives at 0.
  m.Render(out, 8);
  EXPECT_NEAR(out[0], 0.125f * 4.f * (7.f / 8.f), 1e-5f) << "sample 20 % 8 = 4, gain 1 stepping down to 0";
  EXPECT_NEAR(out[2 * 7], 0.f, 1e-5f);
  m.SetVoices({});
  EXPECT_EQ(m.trackCount(), 0);
}

TEST(VoiceMixer, ClipsTheSumInsteadOfWrappingRound) {
  AudioClip loud("sounds/loud", 22050, std::vector<int16_t>(100, 30000));
  VoiceMixer m(22050);
  std::vector<VoiceState> four(4, VoiceState{0, &loud, 1.f, 1.f, 1.f, true, AudioBus::Effects});
  // The mixer keeps play positions by id, so each voice needs its own.
  for (uint32_t i = 0; i < 4; ++i) four[i].id = i + 1;
  m.SetVoices(four);
  std::vector<int16_t> out(2 * 10);
  // The sum is 4 * 30000 / 32768, about 3.66, which is limited to 1 and scaled to 32767.
  m.RenderS16(out, 10);
  for (int16_t s : out) EXPECT_EQ(s, 32767);
}

}  // namespace
}  // namespace ih
