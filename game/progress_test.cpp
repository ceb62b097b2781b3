/*
 * Checks the saved values behind CurrentGame against the Prefs store that holds them. Setters
 * store the number they are given and getters correct it on reading, so the table tests write raw
 * numbers through Prefs::SetInt and compare what the getters return. Other tests go through the
 * setters and look for the effect elsewhere: in the haptics module, on the audio buses or in the
 * top bar's labels. They rely on the fresh store GameTest provides, where a missing key means the
 * default.
 */
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/device/Haptics.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Text.h"
#include "game/CurrentGame.h"
#include "game/testing/GameTest.h"
#include "ui/TopBarMenu.h"

namespace ih {
namespace {

using ProgressTest = GameTest;

const char* const kAllKeys[] = {"money",        "diamond", "unlockedLevel",       "selectedLevel",
                                "selectedVehicleIndex", "vibrate", "GraphicsDetailLevel", "BatterySave",
                                "MusicOn", "SoundOn"};

// The getters run first and the keys are looked up afterwards, so a getter that saved its default
// while reading would be caught here.
TEST_F(ProgressTest, FreshStoreReadsTheDefaultsAndWritesNothing) {
  EXPECT_EQ(CurrentGame::money(), 100);
  EXPECT_EQ(CurrentGame::diamond(), 10);
  EXPECT_EQ(CurrentGame::unlockedLevel(), 0);
  EXPECT_EQ(CurrentGame::selectedLevel(), 0);
  EXPECT_EQ(CurrentGame::selectedVehicleIndex(), 0);
  EXPECT_TRUE(CurrentGame::vibrate());
  EXPECT_EQ(CurrentGame::GraphicsDetailLevel(), 2);
  EXPECT_FALSE(CurrentGame::BatterySave());
  EXPECT_TRUE(CurrentGame::MusicOn());
  EXPECT_TRUE(CurrentGame::SoundOn());
  EXPECT_EQ(CurrentGame::selectedVehicleName(), "Buggy");
  for (const char* key : kAllKeys) EXPECT_FALSE(Prefs::HasKey(key)) << key;
  Step();
  EXPECT_FALSE(Prefs::hasPendingWrites());
}

// Setters do no range check: -30 and 99 arrive in the store as they are, and correcting them is
// left to the getters.
TEST_F(ProgressTest, EachPropertyHasItsOwnKeyAndStoresUncheckedValues) {
  CurrentGame::set_money(-30);
  CurrentGame::set_diamond(3);
  CurrentGame::set_unlockedLevel(4);
  CurrentGame::set_selectedLevel(99);
  CurrentGame::set_selectedVehicleIndex(1);
  CurrentGame::set_GraphicsDetailLevel(7);
  CurrentGame::set_BatterySave(true);
  EXPECT_EQ(Prefs::GetInt("money"), -30);
  EXPECT_EQ(Prefs::GetInt("diamond"), 3);
  EXPECT_EQ(Prefs::GetInt("unlockedLevel"), 4);
  EXPECT_EQ(Prefs::GetInt("selectedLevel"), 99);
  EXPECT_EQ(Prefs::GetInt("selectedVehicleIndex"), 1);
  EXPECT_EQ(Prefs::GetInt("GraphicsDetailLevel"), 7);
  EXPECT_EQ(Prefs::GetInt("BatterySave"), 1);
  EXPECT_EQ(CurrentGame::selectedVehicleName(), "Tank");
  // set_vibrate was not called, so its key must still be missing: no other setter may spill into
  // it.
  EXPECT_FALSE(Prefs::HasKey("vibrate"));
}

// Each row stores a number directly and reads it through one getter. The repairs differ:
// unlockedLevel is clamped to 0..2, so 99 reads 2 and -4 reads 0, while selectedLevel and
// selectedVehicleIndex fall back to 0, so level 2 reads 0 and not 1.
TEST_F(ProgressTest, StoredValuesOutsideTheirRangeReadCorrectedWithAWarningNamingTheKey) {
  // The test catalogue has two levels and two bodies.
  struct Case {
    const char* key;
    int stored, reads;
    // The getter for this key; a row that pairs a key with another property's getter would test
    // nothing useful.
    int (*read)();
  } cases[] = {
      {"money", -30, 0, CurrentGame::money},
      {"money", 2147483647, 2147483647, CurrentGame::money},
      {"diamond", -1, 0, CurrentGame::diamond},
      {"unlockedLevel", 2, 2, CurrentGame::unlockedLevel},  // the last level won
      {"unlockedLevel", 99, 2, CurrentGame::unlockedLevel},
      {"unlockedLevel", -4, 0, CurrentGame::unlockedLevel},
      {"selectedLevel", 1, 1, CurrentGame::selectedLevel},
      {"selectedLevel", 2, 0, CurrentGame::selectedLevel},  // outside the catalogue: its first level
      {"selectedLevel", -1, 0, CurrentGame::selectedLevel},
      {"selectedVehicleIndex", 7, 0, CurrentGame::selectedVehicleIndex},
      {"GraphicsDetailLevel", 7, 0, CurrentGame::GraphicsDetailLevel},  // any odd level means low
      {"GraphicsDetailLevel", -1, 0, CurrentGame::GraphicsDetailLevel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.key << " " << c.stored);
    // Several rows share a key, so a warning left from an earlier row must not count for this one.
    log_->Clear();
    Prefs::SetInt(c.key, c.stored);
    EXPECT_EQ(c.read(), c.reads);
    // A warning is due exactly when the value changes on reading: 99 read as 2 warns, 2 read as 2
    // stays silent.
    bool corrected = c.reads != c.stored;
    EXPECT_EQ(log_->Contains(Str("Saved value '", c.key, "' is ", c.stored, ", outside ")), corrected);
    EXPECT_EQ(Prefs::GetInt(c.key), c.stored) << "reads write nothing";
  }
  Prefs::SetInt("selectedVehicleIndex", 7);
  EXPECT_EQ(CurrentGame::selectedVehicleName(), "Buggy") << "the per-item keys follow the first body";
}

// vibrate defaults to on and BatterySave to off, yet a stored 2 or -1 reads false for both: once a
// number is stored, only its being 1 matters, not the default.
TEST_F(ProgressTest, BooleansReadTrueOnlyForAStoredOne) {
  struct Case {
    int stored;
    bool reads;
  } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Prefs::SetInt("vibrate", c.stored);
    Prefs::SetInt("BatterySave", c.stored);
    EXPECT_EQ(CurrentGame::vibrate(), c.reads);
    EXPECT_EQ(CurrentGame::BatterySave(), c.reads);
  }
  // The last row left -1, which reads false, so the true below shows that the default is back.
  Prefs::SetString("vibrate", "1");  // another type reads as missing
  EXPECT_TRUE(CurrentGame::vibrate());
}

TEST_F(ProgressTest, VibrateSwitchesTheHapticsModuleAndStoresOneOrZero) {
  CurrentGame::set_vibrate(false);
  EXPECT_FALSE(Haptics::enabled());
  // The fallback -9 tells a stored 0 from a missing key.
  EXPECT_EQ(Prefs::GetInt("vibrate", -9), 0);
  EXPECT_FALSE(CurrentGame::vibrate());
  // A tap while vibration is off is not counted; the total starts from the zero that
  // GameTest::SetUp resets it to.
  Haptics::LightTap();
  EXPECT_EQ(Haptics::totalCount(), 0);

  CurrentGame::set_vibrate(true);
  EXPECT_TRUE(Haptics::enabled());
  EXPECT_EQ(Prefs::GetInt("vibrate", -9), 1);
}

// The music and sound switches: a stored number other than 1 or 0 is damage, not a choice, so it reads
// as the default (on) with a warning, and nothing is written.
TEST_F(ProgressTest, MusicAndSoundReadOnUnlessStoredOffAndSwitchTheirOwnBus) {
  struct Case {
    int stored;
    bool reads, warned;
  } cases[] = {{1, true, false}, {0, false, false}, {2, true, true}, {-1, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Cleared for each row, so the silent rows 1 and 0 are judged on their own log.
    log_->Clear();
    Prefs::SetInt("MusicOn", c.stored);
    Prefs::SetInt("SoundOn", c.stored);
    EXPECT_EQ(CurrentGame::MusicOn(), c.reads);
    EXPECT_EQ(CurrentGame::SoundOn(), c.reads);
    EXPECT_EQ(log_->Contains(Str("Saved value 'SoundOn' is ", c.stored, ", outside 0 and 1; using 1")), c.warned);
    EXPECT_EQ(Prefs::GetInt("SoundOn"), c.stored);
  }
  // The text is "0", yet the switch reads on: a string is not parsed as a number.
  Prefs::SetString("SoundOn", "0");  // another type reads as missing
  EXPECT_TRUE(CurrentGame::SoundOn());

  AudioSystem* audio = world().GetSystem<AudioSystem>();
  ASSERT_NE(audio, nullptr);
  CurrentGame::set_MusicOn(false);
  EXPECT_FALSE(audio->musicOn());
  // The effects bus is still on because nothing has called set_SoundOn yet; the numbers above went
  // straight to Prefs.
  EXPECT_TRUE(audio->effectsOn()) << "each switch has its own bus";
  EXPECT_EQ(Prefs::GetInt("MusicOn", -9), 0);
  CurrentGame::set_SoundOn(false);
  EXPECT_FALSE(audio->effectsOn());
  EXPECT_EQ(Prefs::GetInt("SoundOn", -9), 0);
  CurrentGame::set_MusicOn(true);
  CurrentGame::set_SoundOn(true);
  EXPECT_TRUE(audio->musicOn() && audio->effectsOn());
  EXPECT_EQ(Prefs::GetInt("MusicOn", -9), 1);
  EXPECT_EQ(Prefs::GetInt("SoundOn", -9), 1);
}

TEST_F(ProgressTest, MoneyAndDiamondsReachTheTopBarWhenThereIsOne) {
  CurrentGame::set_money(5);  // no bar yet: stored all the same
  EXPECT_EQ(CurrentGame::money(), 5);

  auto* bar = (new GameObject("TopBar"))->AddComponent<TopBarMenu>();
  bar->goldText = (new GameObject("Gold"))->AddComponent<Text>();
  bar->diamondText = (new GameObject("Diamond"))->AddComponent<Text>();
  // Creating the component is enough to register it as Instance; no frame has to pass before the
  // setters find the bar.
  ASSERT_EQ(TopBarMenu::Instance.get(), bar);
  // The 5 stored before the bar existed counts, giving 1005; diamonds start from the default 10,
  // giving 20.
  CurrentGame::set_money(CurrentGame::money() + 1000);
  CurrentGame::set_diamond(CurrentGame::diamond() + 10);
  EXPECT_EQ(bar->goldText->text(), "1005");
  EXPECT_EQ(bar->diamondText->text(), "20");
  // The label shows the number passed to the setter, not the corrected one: -7 would read back as
  // 0.
  CurrentGame::set_money(-7);
  EXPECT_EQ(bar->goldText->text(), "-7");
}

}  // namespace
}  // namespace ih
