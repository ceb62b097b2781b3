/*
 * Checks what the in-game HUD does when a level ends, how its vignette flashes, and how the town's
 * money counter follows the purse. GameHudTest builds its objects by hand in SetUp and runs one
 * frame so the HUD finds its vignette; the tests then call the HUD's methods directly and step
 * game time until each effect is due. A HUD accepts one result only, so a test that needs several
 * adds a fresh GameHud for each. The world, the captured log and the stepping come from HudTest.
 */
#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/PostProcess.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/CurrentGame.h"
#include "services/OrvoCore.h"
#include "engine/ui/Text.h"
#include "ui/GameHud.h"
#include "ui/MainHud.h"
#include "ui/testing/HudTest.h"

namespace ih {
namespace {

// The RectTransform goes in before the parent is set, so it is the new transform that gets
// attached.
GameObject* UiNode(const char* name, Transform* parent = nullptr) {
  auto* g = new GameObject(name);
  g->ReplaceTransform<RectTransform>();
  if (parent) g->transform().SetParent(parent, false);
  return g;
}

class GameHudTest : public HudTest {
 protected:
  // The HUD as the level scene lays it out: a volume with a vignette, and the result panel with its
  // touch blocker and three children, all inactive at scale 0.
  void SetUp() override {
    HudTest::SetUp();
    auto* profile = dynamic_cast<PostProcessProfile*>(AssetStore::Current().LoadFromText(
        "post/Hud", R"({"type": "PostProcessProfile", "settings": [{"type": "Vignette", "color": [0, 0, 0, 1]}]})",
        "Hud.json"));
    ASSERT_NE(profile, nullptr);
    auto* volumeObject = new GameObject("PostProcess");
    // Inactive while the component is added, so the volume already has its profile when it wakes.
    volumeObject->SetActive(false);
    auto* volume = volumeObject->AddComponent<PostProcessVolume>();
    volume->profile = profile;
    volumeObject->SetActive(true);

    panel = UiNode("GameOver");
    blocker = panel->AddComponent<Image>();
    // The order matters: Child(0) is the frame, Child(1) the win content and Child(2) the loss
    // content.
    for (const char* name : {"Frame", "Win", "Loss"}) {
      GameObject* child = UiNode(name, &panel->transform());
      child->transform().set_localScale(Vector3::zero());
      child->SetActive(false);
    }
    panel->SetActive(false);

    hud = UiNode("GameHud")->AddComponent<GameHud>();
    hud->postProcessVolume = volume;
    hud->gameOverObject = panel;
    // The HUD looks up its vignette through the volume by the end of this frame; Vig()
    // dereferences it unchecked.
    Step();
    ASSERT_NE(hud->vignette, nullptr);
  }

  GameObject& Child(int i) { return panel->transform().GetChild(i)->gameObject(); }
  // Steps until `seconds` have passed since `from` (game time).
  void StepTo(float from, float seconds) {
    while (Time::time() - from < seconds - 1e-4f) Step();
  }
  Color Vig() const { return hud->vignette->color; }

  GameHud* hud = nullptr;
  GameObject* panel = nullptr;
  Image* blocker = nullptr;
};

TEST_F(GameHudTest, AWinUnlocksTheNextLevelButNeverLowersTheUnlock) {
  struct Case {
    int selected, unlocked;
    bool win;
    // Both numbers are 0-based. Winning index 4 opens 5; winning 1 with 6 already open would give
    // 2, so 6 stays; a loss leaves 1 as it was.
    int expected;
  } cases[] = {{4, 2, true, 5}, {1, 6, true, 6}, {0, 0, true, 1}, {3, 1, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.selected << " " << c.unlocked << " " << c.win);
    CurrentGame::set_selectedLevel(c.selected);
    CurrentGame::set_unlockedLevel(c.unlocked);
    UiNode("GameHud")->AddComponent<GameHud>()->GameOver(c.win);  // each level scene has its own HUD
    EXPECT_EQ(CurrentGame::unlockedLevel(), c.expected);
  }
}

TEST_F(GameHudTest, TheResultEventCarriesTheOneBasedLevelNumberWhenTheCoreExists) {
  CurrentGame::set_selectedLevel(0);
  hud->GameOver(true);
  EXPECT_FALSE(log_->Contains("Level_Success_")) << "no service core: no event";
  EXPECT_TRUE(panel->activeSelf()) << "the rest of the sequence runs";

  (new GameObject("OrvoCore"))->AddComponent<OrvoCore>();
  ASSERT_NE(OrvoCore::Instance(), nullptr);
  // The fixture's HUD has already had its result, so each further one needs a new HUD.
  UiNode("GameHud")->AddComponent<GameHud>()->GameOver(true);
  EXPECT_TRUE(log_->Contains("Level_Success_1"));
  CurrentGame::set_selectedLevel(2);
  UiNode("GameHud")->AddComponent<GameHud>()->GameOver(false);
  EXPECT_TRUE(log_->Contains("Level_Failed_3"));
}

TEST_F(GameHudTest, OnlyTheFirstResultOfALevelCounts) {
  CurrentGame::set_selectedLevel(1);
  hud->GameOver(false);
  StepSeconds(1.f);
  hud->GameOver(true);
  EXPECT_TRUE(log_->Contains("level 2: already lost, the later win is ignored"));
  EXPECT_EQ(log_->Count("level 2: lost"), 1);
  // Had the late win counted, it would have stored 2; a loss stores nothing at all.
  EXPECT_FALSE(Prefs::HasKey("unlockedLevel"));
  // This is 5.5 s after the loss, well past the last step of its sequence.
  StepSeconds(4.5f);
  EXPECT_TRUE(Child(0).activeSelf()) << "the panel of the loss came up as it would alone";
  EXPECT_TRUE(Child(2).activeSelf());
  EXPECT_FALSE(Child(1).activeSelf());
  EXPECT_EQ(Vig(), (Color{1, 0, 0, 1})) << "the loss tint stays";
}

TEST_F(GameHudTest, TheResultShowsAtThreeSecondsTheFrameAtFourAndTouchesStopAtFourPointThree) {
  EXPECT_FALSE(blocker->raycastTarget) << "the hidden panel never swallows touches";
  float t0 = Time::time();
  hud->GameOver(false);
  EXPECT_TRUE(panel->activeSelf());
  // Each due time is bracketed by 0.05 s on either side, measured from t0 so that errors don't add
  // up.
  StepTo(t0, 2.95f);
  EXPECT_FALSE(Child(2).activeSelf());
  StepTo(t0, 3.05f);
  EXPECT_TRUE(Child(2).activeSelf()) << "the loss content";
  EXPECT_FALSE(Child(1).activeSelf());
  StepTo(t0, 3.95f);
  EXPECT_FALSE(Child(0).activeSelf());
  StepTo(t0, 4.05f);
  EXPECT_TRUE(Child(0).activeSelf()) << "the frame with its button";
  StepTo(t0, 4.25f);
  EXPECT_FALSE(blocker->raycastTarget);
  StepTo(t0, 4.35f);
  EXPECT_TRUE(blocker->raycastTarget);
  // The children started at scale 0, so full size here means their growth has finished too.
  EXPECT_EQ(Child(0).transform().localScale(), Vector3::one());
  EXPECT_EQ(Child(2).transform().localScale(), Vector3::one());
  EXPECT_FALSE(Child(1).activeSelf());
}

TEST_F(GameHudTest, HitsRestartTheFlashFromTheCurrentColourAndTheEndTintReplacesIt) {
  const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, black{0, 0, 0, 1};
  hud->VignetteColor(red, 5.f);
  StepSeconds(0.1f);
  EXPECT_EQ(Vig(), red) << "0.1 s in, whatever the duration";
  // 0.42 s after the call the flash is over, although 5 s was asked for.
  StepSeconds(0.3f + 0.02f);
  EXPECT_EQ(Vig(), black);

  hud->VignetteColor(red);
  StepSeconds(0.05f);
  Color midway = Vig();
  EXPECT_GT(midway.r, 0.1f);
  EXPECT_LT(midway.r, 0.95f);
  float t1 = Time::time();
  hud->VignetteColor(green);
  Step();
  EXPECT_LE(Vig().r, midway.r) << "from where the first flash was, not from black";
  EXPECT_GT(Vig().r, 0.f);
  StepTo(t1, 0.1f);
  EXPECT_EQ(Vig(), green);

  hud->VignetteColor(red);
  StepSeconds(0.05f);
  // The end tint takes over from a red flash that is only half risen.
  hud->GameOver(true);
  StepSeconds(1.02f);
  EXPECT_EQ(Vig(), (Color{0, 1, 1, 1}));
  StepSeconds(1.f);
  EXPECT_EQ(Vig(), (Color{0, 1, 1, 1})) << "the end colour stays";
}

TEST_F(GameHudTest, BackToTheMenuRunsAtNormalSpeed) {
  // With time stopped, as in a pause, the menu would otherwise open frozen.
  Time::set_timeScale(0.f);
  hud->OnBackToMenuClick();
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.f);
  EXPECT_EQ(world_->pendingScene(), "MainMenu");
}

class MainHudTest : public HudTest {};

TEST_F(MainHudTest, TheTownsMoneyCounterShowsThePurseFromTheFirstFrameAndFollowsIt) {
  auto* hud = UiNode("MainHud")->AddComponent<MainHud>();
  hud->moneyText = UiNode("Money", &hud->transform())->AddComponent<Text>();
  CurrentGame::set_money(250);
  Step();
  EXPECT_EQ(hud->moneyText->text(), "250");
  // No frame runs before the next check, so the counter must react to the change itself.
  CurrentGame::set_money(CurrentGame::money() - 40);
  EXPECT_EQ(hud->moneyText->text(), "210");
}

}  // namespace
}  // namespace ih
