// Levels played headless by the autopilot from the boot screen, heard through the recording back end:
// every kind of event the game gives a sound starts that sound, and the voices never pass the cap.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/Autopilot.h"
#include "app/testing/AutopilotSceneTest.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/GameSounds.h"
#include "game/Lazy.h"
#include "ui/GameHud.h"
#include "vehicle/Health.h"
#include "vehicle/Vehicle.h"

namespace ih {
namespace {

// What the car carries in each run: the weapons share the top slot, so each run brings one of them, and
// what that run must be heard to do. Everything else (the car, the enemies' guns, hits, blasts, the fuse,
// pick-ups, the offer, the menus, the music) must be heard in one run or another.
struct SoundRun {
  const char* what;
  const char* loadout;  // the body's saved slots
  std::vector<const char*> skills;  // bought for the run
  bool won;                         // how the run ends
  std::vector<GameSound> heard;
};

class SoundRunTest : public AutopilotSceneTest {
 protected:
  void SetUp() override {
    AutopilotSceneTest::SetUp();
    InstallAutopilot(*world, false);
  }
  RecordingAudio& Recorded() const {
    return static_cast<RecordingAudio&>(world->GetSystem<AudioSystem>()->backend());
  }
  int Heard(GameSound s) const { return Recorded().startCount(GameSounds::Clip(s)); }
  // Steps the game, holding the voice count to the cap in every frame.
  void Play(float seconds) {
    AudioSystem* audio = world->GetSystem<AudioSystem>();
    for (float t = 0.f; t < seconds; t += 1.f / 60.f) {
      world->Tick(1.f / 60.f);
      ASSERT_LE(audio->activeVoices(), AudioSystem::kMaxVoices);
    }
  }
};

TEST_F(SoundRunTest, EveryEventOfALevelIsHeardAndTheVoicesStayWithinTheCap) {
  const SoundRun runs[] = {
      {"rockets, side guns, air strike and shield",
       R"({"slots":[{"slotType":6,"itemName":"RocketLauncher"},{"slotType":4,"itemName":"SideGuns"},)"
       R"({"slotType":7,"itemName":"AirStrike"},{"slotType":8,"itemName":"Shield"},{"slotType":3,"itemName":"NitroBoost"}]})",
       {"AirStrike", "Shield"},
       true,
       {GameSound::Missile, GameSound::ShotSide, GameSound::BlastSmall, GameSound::SkillAirStrike,
        GameSound::SkillShield, GameSound::EngineNote, GameSound::TurboLayer, GameSound::LevelMusic}},
      {"grenades and a drone",
       R"({"slots":[{"slotType":6,"itemName":"GrenadeLauncher"},{"slotType":7,"itemName":"Drone"},)"
       R"({"slotType":3,"itemName":"NitroBoost"}]})",
       {"Drone"},
       false,
       {GameSound::GrenadeLaunch, GameSound::Skill, GameSound::BlastBig}},
      {"the heavy machine gun",
       R"({"slots":[{"slotType":6,"itemName":"MG_Heavy"},{"slotType":3,"itemName":"NitroBoost"}]})",
       {},
       true,
       {GameSound::ShotRapid}},
  };
  std::map<GameSound, int> total;
  for (const SoundRun& run : runs) {
    SCOPED_TRACE(run.what);
    TearDown();
    SetUp();
    Prefs::SetString("Buggy_VehicleData", run.loadout);
    for (const char* skill : run.skills) {
      Prefs::SetInt(Str("Buggy ", skill, "_Owned"), 1);
      Prefs::SetInt(Str("Buggy ", skill, "_OwnedCount"), 9);
    }
    Prefs::SetInt("unlockedLevel", 5);  // the sixth level: soldiers, flamethrowers, kamikazes and mechs
    ASSERT_TRUE(world->LoadSceneNow("Boot"));
    RunUntilScene("Level", 20.f);
    Play(150.f);

    const GameSound stinger = run.won ? GameSound::Win : GameSound::Loss;
    const int before = Heard(stinger);
    ASSERT_TRUE(Lazy::gameHud);
    if (run.won) {
      Lazy::gameHud->GameOver(true);
    } else {
      ASSERT_TRUE(Lazy::playerVehicle);
      Health* h = Lazy::playerVehicle->health();
      ASSERT_NE(h, nullptr);
      h->Hit(Vector3::zero(), 1e6f);
    }
    Play(1.f);
    EXPECT_EQ(Heard(stinger), before + 1) << "the level's end is heard once";

    for (GameSound s : run.heard) EXPECT_GT(Heard(s), 0) << GameSounds::Entry(s).asset;
    for (const GameSoundEntry& e : GameSounds::Table()) total[e.sound] += Heard(e.sound);
    const RecordingAudio& rec = Recorded();
    EXPECT_LE(rec.maxEffectVoices(), AudioSystem::kMaxVoices);
    EXPECT_GT(rec.maxEffectVoices(), 1);
  }
  for (const GameSoundEntry& e : GameSounds::Table()) EXPECT_GT(total[e.sound], 0) << e.asset << " was never heard";
}

}  // namespace
}  // namespace ih
