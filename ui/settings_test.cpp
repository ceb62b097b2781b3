// The settings popup in a small level, driven by touches: the HUD's pause button opens it over the paused
// game; its switches act at once and are saved; closing leaves the level frozen until the stick is touched.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/Resources.h"
#include "engine/audio/Audio.h"
#include "engine/core/DataDir.h"
#include "engine/device/Device.h"
#include "engine/device/Haptics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/testing/UiScene.h"
#include "game/CurrentGame.h"
#include "game/GameManager.h"
#include "game/Lazy.h"
#include "ui/GameHud.h"
#include "ui/SettingsPopup.h"
#include "ui/testing/HudTest.h"
#include "vehicle/VehicleJoystick.h"

namespace ih {
namespace {

// The popup's template as the designers lay it out, cut down to what it does: the backdrop, the
// scaling panel, the five switches, close, main menu and the version.
constexpr const char* kPopupTemplate = R"({
  "name": "SettingsPopup", "transform": {"type": "RectTransform"},
  "components": [
    {"type": "Canvas", "sortingOrder": 40},
    {"type": "SettingsPopup", "insideBgr": {"ref": "Inside"},
     "vibrateImage": {"ref": "Inside/Vibrate/Check", "component": "Image"},
     "batterySaveImage": {"ref": "Inside/Battery/Check", "component": "Image"},
     "musicImage": {"ref": "Inside/Music/Icon", "component": "Image"},
     "soundImage": {"ref": "Inside/Sound/Icon", "component": "Image"},
     "graphicsDetailText": {"ref": "Inside/Graphics/Text", "component": "Text"},
     "versionText": {"ref": "Inside/Version", "component": "Text"}}],
  "children": [
    {"name": "Backdrop", "transform": {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
     "components": [{"type": "Image"}]},
    {"name": "Inside", "transform": {"type": "RectTransform", "sizeDelta": [900, 900]},
     "components": [{"type": "Image"}],
     "children": [
       {"name": "Close", "transform": {"type": "RectTransform", "anchoredPosition": [350, 350], "sizeDelta": [100, 100]},
        "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"target": {"ref": ".", "component": "SettingsPopup"}, "method": "hideClass"}]}]},
       {"name": "Vibrate", "transform": {"type": "RectTransform", "anchoredPosition": [0, 200], "sizeDelta": [700, 100]},
        "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"target": {"ref": ".", "component": "SettingsPopup"}, "method": "onVibrateClick"}]}],
        "children": [{"name": "Check", "transform": {"type": "RectTransform", "sizeDelta": [60, 60]}, "components": [{"type": "Image", "raycastTarget": false}]}]},
       {"name": "Battery", "transform": {"type": "RectTransform", "anchoredPosition": [0, 50], "sizeDelta": [700, 100]},
        "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"target": {"ref": ".", "component": "SettingsPopup"}, "method": "OnBatterySaveClick"}]}],
        "children": [{"name": "Check", "transform": {"type": "RectTransform", "sizeDelta": [60, 60]}, "components": [{"type": "Image", "raycastTarget": false}]}]},
       {"name": "Graphics", "transform": {"type": "RectTransform", "anchoredPosition": [0, -100], "sizeDelta": [700, 100]},
        "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"target": {"ref": ".", "component": "SettingsPopup"}, "method": "OnGraphicDetailsClick"}]}],
        "children": [{"name": "Text", "transform": {"type": "RectTransform"}, "components": [{"type": "Text", "raycastTarget": false}]}]},
       {"name": "Music", "transform": {"type": "RectTransform", "anchoredPosition": [-200, -200], "sizeDelta": [300, 80]},
        "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"target": {"ref": ".", "component": "SettingsPopup"}, "method": "onMusicClick"}]}],
        "children": [{"name": "Icon", "transform": {"type": "RectTransform", "sizeDelta": [60, 60]}, "components": [{"type": "Image", "raycastTarget": false}]}]},
       {"name": "Sound", "transform": {"type": "RectTransform", "anchoredPosition": [200, -200], "sizeDelta": [300, 80]},
        "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"target": {"ref": ".", "component": "SettingsPopup"}, "method": "onSoundClick"}]}],
        "children": [{"name": "Icon", "transform": {"type": "RectTransform", "sizeDelta": [60, 60]}, "components": [{"type": "Image", "raycastTarget": false}]}]},
       {"name": "MainMenu", "transform": {"type": "RectTransform", "anchoredPosition": [0, -300], "sizeDelta": [500, 100]},
        "components": [{"type": "Image"}, {"type": "Button", "onClick": [{"target": {"ref": ".", "component": "SettingsPopup"}, "method": "OnMainMenuClick"}]}]},
       {"name": "Version", "transform": {"type": "RectTransform", "anchoredPosition": [0, -400]}, "components": [{"type": "Text", "raycastTarget": false}]}
     ]}
  ]
})";

using ::ih::testing::AnchoredBox;

// The fixture holds a level that BuildLevel can put together more than once: SetUp builds it for
// each test, and the restart test builds it again in a new world. Tests act through Open and Tap
// and read the outcome from the popup's fields and from global state such as Time, Prefs and
// QualitySettings.
class SettingsPopupTest : public HudTest {
 protected:
  void SetUp() override {
    HudTest::SetUp();
    Input::Reset();
    // Haptics is static state that outlives a test's world. One test switches it off, so it is put
    // back on here and again in TearDown, and the order of tests does not matter.
    Haptics::SetEnabled(true);
    off_ = std::make_unique<Sprite>("sprites/off", "off.png", 4, 4);
    on_ = std::make_unique<Sprite>("sprites/on", "on.png", 4, 4);
    soundOff_ = std::make_unique<Sprite>("sprites/sound_off", "sound_off.png", 4, 4);
    soundOn_ = std::make_unique<Sprite>("sprites/sound_on", "sound_on.png", 4, 4);
    // Comes last because BuildLevel hands the addresses of the four sprites to the popup template.
    BuildLevel();
  }
  void TearDown() override {
    Input::Reset();
    HudTest::TearDown();
    Haptics::SetEnabled(true);
  }

  // What a level scene holds for the popup: a game manager with the on-screen stick (its own scene start
  // kept out of the way), the HUD with its pause button, and the popup's template.
  void BuildLevel() {
    // The template is stored under the popup's own resource path, so opening the popup needs no
    // asset files. The cast gives null if the JSON does not yield a GameObject. The assert then
    // leaves only BuildLevel, so a direct caller would carry on with a half-built level.
    auto* popupTemplate = dynamic_cast<GameObject*>(
        AssetStore::Current().LoadFromText(SettingsPopup::kResourcePath, kPopupTemplate, "SettingsPopup.json"));
    ASSERT_NE(popupTemplate, nullptr);
    // The order is off, then on, as CheckOff and CheckOn rely on. The sprites are set on the
    // template rather than on an open popup, so a popup that is closed and opened again still
    // shows them.
    popupTemplate->GetComponent<SettingsPopup>()->checkSprites = {off_.get(), on_.get()};
    popupTemplate->GetComponent<SettingsPopup>()->sounFxSprites = {soundOff_.get(), soundOn_.get()};

    RectTransform* controls = RectTransform::Create("Controls");
    controls->gameObject().AddComponent<Canvas>()->sortingOrder = 10;
    RectTransform* area = AnchoredBox("Stick", controls, {0, 0}, {0, 0}, {0, 0});
    // The anchors now run from (0, 0) to (0.45, 1) with a zero size, so the area covers the left
    // 45% of its parent at full height. On a parent 1000 units wide that is 450 units.
    area->set_anchorMax({0.45f, 1});
    // Alpha 0 makes the area invisible, yet its image still takes touches. The background below
    // turns raycastTarget off, so a touch on it reaches the area that carries the joystick.
    area->gameObject().AddComponent<Image>()->color = Color{1, 1, 1, 0};
    RectTransform* background = AnchoredBox("Background", area, {0, 0}, {256, 256}, {300, 300});
    background->gameObject().AddComponent<Image>()->raycastTarget = false;
    stick = area->gameObject().AddComponent<VehicleJoystick>();
    stick->background = background;
    stick->handle = AnchoredBox("Handle", background, {0.5f, 0.5f}, {0, 0}, {100, 100});

    auto* managerObject = new GameObject("GameManager");
    // The object is switched off before the component is added, so the manager is never attached
    // to an active object. Its methods can still be called directly, as the restart test does with
    // SetGraphicsLevel.
    managerObject->SetActive(false);
    manager = managerObject->AddComponent<GameManager>();
    manager->gameJoystick = stick;
    // This static pointer must be set on each build, or after the restart it would still point to
    // the manager of the destroyed world.
    Lazy::gameManager = manager;

    RectTransform* hudRoot = RectTransform::Create("GameHud");
    hudRoot->gameObject().AddComponent<Canvas>()->sortingOrder = 10;
    hud = hudRoot->gameObject().AddComponent<GameHud>();
    pauseButton = AnchoredBox("SettingsButton", hudRoot, {1, 1}, {-100, -100}, {110, 110});
    pauseButton->gameObject().AddComponent<Image>();
    // A local copy lets the listener capture the HUD itself instead of the fixture, so it stays
    // tied to the HUD built in this call even when the member is later reassigned.
    GameHud* h = hud;
    pauseButton->gameObject().AddComponent<Button>()->onClick.AddListener([h] { h->OnSettingsClick(); });
    Step();
  }

  // The Tap overloads in this class hide the one inherited from HudTest, hence the qualified call.
  void Tap(Transform& t) { HudTest::Tap(&t); }
  // The path is relative to the popup's inner panel, for example "Music" or "Music/Icon". A failed
  // assert marks the test as failed but returns only from this helper, so the calling test goes
  // on.
  void Tap(const char* insidePath) {
    ASSERT_TRUE(Popup()) << "no popup to tap " << insidePath;
    Transform* t = Popup()->insideBgr->Find(insidePath);
    ASSERT_NE(t, nullptr) << insidePath;
    Tap(*t);
  }
  // Searches afresh on each call, because a popup goes away after closing and a later Open makes
  // another. Null means none is open, so the stored template must not turn up in this search.
  SettingsPopup* Popup() const {
    auto all = FindObjectsOfType<SettingsPopup>();
    return all.empty() ? nullptr : all.front();
  }
  // Goes the whole way a player does: touch, button listener, then the HUD's OnSettingsClick. The
  // result is null if no popup appeared, so check it before use.
  SettingsPopup* Open() {
    Tap(*pauseButton);
    return Popup();
  }
  // Compares sprite addresses, not names or contents, so it holds only for the very objects that
  // were put into checkSprites.
  bool CheckOn(const Ref<Image>& check) const { return check->sprite.get() == on_.get(); }
  bool CheckOff(const Ref<Image>& check) const { return check->sprite.get() == off_.get(); }

  // Owned by the fixture and not by the world, so the same sprites serve both levels of the
  // restart test.
  std::unique_ptr<Sprite> off_, on_, soundOff_, soundOn_;
  // These four point into the current world and own nothing. Once world_ is reset they dangle
  // until BuildLevel fills them again.
  VehicleJoystick* stick = nullptr;
  GameManager* manager = nullptr;
  GameHud* hud = nullptr;
  RectTransform* pauseButton = nullptr;
};

TEST_F(SettingsPopupTest, ThePauseButtonOpensOnePopupOverThePausedGameShowingTheStore) {
  SettingsPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->gameObject().name(), "SettingsPopup");
  EXPECT_EQ(Time::timeScale(), 0.f);
  EXPECT_TRUE(CheckOn(popup->vibrateImage)) << "vibration is on on a fresh install";
  EXPECT_TRUE(CheckOff(popup->batterySaveImage));
  EXPECT_EQ(popup->graphicsDetailText->text(), "High");
  EXPECT_EQ(popup->versionText->text(), Device::appVersion());
  EXPECT_FALSE(Device::appVersion().empty());

  // The HUD underneath is out of reach; even a call that gets through keeps the one popup.
  Tap(*pauseButton);
  SettingsPopup::show();
  EXPECT_EQ(FindObjectsOfType<SettingsPopup>().size(), 1u);
}

TEST_F(SettingsPopupTest, TheOpeningAnimationRunsToItsEndWhileThePhysicsClockStands) {
  Open();
  ASSERT_TRUE(Popup());
  Transform& panel = *Popup()->insideBgr;
  float start = panel.localScale().x;
  // The tap itself may already have run part of the animation, so a range is checked instead of
  // the exact starting scale. The small margin allows for float rounding.
  EXPECT_GE(start, SettingsPopup::kOpenFromScale - 1e-4f);
  EXPECT_LT(start, 1.f) << "it grows from 0.9";
  float gameTime = Time::time();
  StepSeconds(0.35f);
  EXPECT_EQ(panel.localScale(), Vector3::one());
  EXPECT_EQ(Time::time(), gameTime) << "the game stayed paused meanwhile";
}

TEST_F(SettingsPopupTest, ThreeGraphicsPressesFromTheDefaultShowLowMediumHighAndApplyEachAtOnce) {
  Open();
  // Level and quality are not the same number: Medium and High share quality 1 and differ only in
  // their shadows. Starting from level 2, the three presses give 0, 1 and 2, which also covers the
  // wrap-around.
  struct GraphicsStep {
    const char* text;
    int level, quality;
    ShadowQuality shadows;
  } steps[] = {{"Low", 0, 0, ShadowQuality::Disable},
               {"Medium", 1, 1, ShadowQuality::HardOnly},
               {"High", 2, 1, ShadowQuality::All}};
  for (const GraphicsStep& s : steps) {
    SCOPED_TRACE(s.text);
    Tap("Graphics");
    EXPECT_EQ(Popup()->graphicsDetailText->text(), s.text);
    EXPECT_EQ(CurrentGame::GraphicsDetailLevel(), s.level);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), s.quality);
    EXPECT_EQ(QualitySettings::shadows, s.shadows);
  }
}

TEST_F(SettingsPopupTest, BatterySavingChangesTheFrameRateAtOnceAndVibrationTheHaptics) {
  // Sets a known rate first, so that the drop to 40 and the return to 60 are both real changes.
  Application::set_targetFrameRate(60);
  Open();
  Tap("Battery");
  EXPECT_TRUE(CheckOn(Popup()->batterySaveImage));
  EXPECT_EQ(Application::targetFrameRate(), 40) << "while the popup is still open";
  Tap("Battery");
  EXPECT_TRUE(CheckOff(Popup()->batterySaveImage));
  EXPECT_EQ(Application::targetFrameRate(), 60);

  Tap("Vibrate");
  EXPECT_TRUE(CheckOff(Popup()->vibrateImage));
  EXPECT_FALSE(Haptics::enabled());
  // The fallback of -1 is neither off nor on, so a key that was never saved fails the check
  // instead of passing as 0.
  EXPECT_EQ(Prefs::GetInt(CurrentGame::kVibrateKey, -1), 0);
}

// Music and sound each switch their own part of the mix at once, show it, and are saved.
TEST_F(SettingsPopupTest, MusicAndSoundSwitchTheirOwnPartOfTheMixAndAreSaved) {
  AudioSystem* audio = world_->GetSystem<AudioSystem>();
  ASSERT_NE(audio, nullptr);
  SettingsPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  // Music shows its state by tinting a single icon, while sound swaps between two sprites, so the
  // two are checked in different ways.
  const Color grey{0.55f, 0.58f, 0.64f, 1.f};
  EXPECT_EQ(popup->soundImage->sprite.get(), soundOn_.get()) << "both on for a new player";
  EXPECT_EQ(popup->musicImage->color, Color::white());

  Tap("Music");
  EXPECT_FALSE(audio->musicOn());
  EXPECT_TRUE(audio->effectsOn());
  EXPECT_EQ(popup->musicImage->color, grey);
  EXPECT_EQ(Prefs::GetInt(CurrentGame::kMusicOnKey, -1), 0);
  Tap("Sound");
  EXPECT_FALSE(audio->effectsOn());
  EXPECT_EQ(popup->soundImage->sprite.get(), soundOff_.get());
  EXPECT_EQ(Prefs::GetInt(CurrentGame::kSoundOnKey, -1), 0);
  EXPECT_TRUE(CheckOn(popup->vibrateImage)) << "the other switches are left alone";
  EXPECT_EQ(Time::timeScale(), 0.f) << "and the game stays paused";

  Tap("Close");
  // Gives the closing animation time to finish. From here the old popup pointer must not be used,
  // since that popup is gone.
  StepSeconds(0.4f);
  SettingsPopup* again = Open();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->soundImage->sprite.get(), soundOff_.get()) << "reopened, it shows what is stored";
  EXPECT_EQ(again->musicImage->color, grey);
  Tap("Sound");
  Tap("Music");
  EXPECT_TRUE(audio->effectsOn() && audio->musicOn());
  EXPECT_EQ(Prefs::GetInt(CurrentGame::kMusicOnKey, -1), 1);
  EXPECT_EQ(Prefs::GetInt(CurrentGame::kSoundOnKey, -1), 1);
}

TEST_F(SettingsPopupTest, SettingsSurviveARestart) {
  Open();
  Tap("Vibrate");
  Tap("Battery");
  Tap("Graphics");
  Tap("Close");
  StepSeconds(0.4f);

  // The game quits; the next run opens the same store in a new world.
  world_.reset();
  // Closing the store and opening it from the same folder makes the checks below depend on what
  // was written, not on values held in memory.
  Prefs::Close();
  Haptics::SetEnabled(true);
  ASSERT_TRUE(Prefs::Open(DataDir::Path()));
  // Closing the popup left the static time scale at 0, and a new world does not by itself stand
  // for a new process, so the scale is put back by hand.
  Time::set_timeScale(1.f);
  world_ = std::make_unique<World>();
  BuildLevel();
  // The manager's object is inactive, so the test applies the stored settings itself. One press of
  // each switch left battery saving on, giving 40 frames, and graphics on Low, giving quality 0.
  manager->SetGraphicsLevel();
  EXPECT_EQ(Application::targetFrameRate(), 40);
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);

  SettingsPopup* popup = Open();
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(CheckOff(popup->vibrateImage));
  EXPECT_TRUE(CheckOn(popup->batterySaveImage));
  EXPECT_EQ(popup->graphicsDetailText->text(), "Low");
}

TEST_F(SettingsPopupTest, AfterClosingTheLevelStaysFrozenUntilTheStickIsTouched) {
  Open();
  Tap("Close");
  EXPECT_TRUE(Popup()->closing());
  StepSeconds(0.35f);
  EXPECT_EQ(Popup(), nullptr) << "the closing animation ran on unscaled time and the popup went";
  float gameTime = Time::time();
  // A further second of frames after the popup has gone shows that the freeze does not depend on
  // the popup being there.
  StepSeconds(1.f);
  EXPECT_EQ(Time::time(), gameTime);
  EXPECT_EQ(Time::timeScale(), 0.f);

  Tap(*stick->background);
  EXPECT_EQ(Time::timeScale(), 1.f);
  // Game time moves only as frames run, so a few are stepped before it is compared.
  Step(3);
  EXPECT_GT(Time::time(), gameTime);
}

TEST_F(SettingsPopupTest, ClosingWithTheControlsGoneResumesAtOnceSoALostLevelCanEnd) {
  // A lost level hides the controls; no stick would ever resume the result panel's animations.
  stick->gameObject().SetActive(false);
  Open();
  Tap("Close");
  // Checked with no stepping after the tap, so the game must resume on the press itself and not
  // when the closing animation ends.
  EXPECT_EQ(Time::timeScale(), 1.f);
}

TEST_F(SettingsPopupTest, MainMenuLeavesAtNormalSpeed) {
  Open();
  Tap("MainMenu");
  // The time scale is global and was 0 while the popup was open. If it were carried over, the main
  // menu would start frozen.
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_EQ(world_->activeScene().name, "MainMenu");
}

}  // namespace
}  // namespace ih
