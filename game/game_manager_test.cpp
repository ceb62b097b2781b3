/*
 * Builds small scenes in code and checks what the game manager does with them: which level and
 * vehicle it makes, which settings it applies, how it drives the camera, and how a level ends.
 * MakeScene wires the parts chosen in SceneSetup into a manager and activates it; saved values
 * must be set before that call, because the manager reads them as it wakes and in its first frame.
 * The level exists when MakeScene returns, the vehicle only after the first Step. Results are read
 * back from the Lazy registry, the log and the stored preferences. Further fixtures build on this
 * one for level endings, and the last tests cover the screen width limit on their own.
 */
#include <gtest/gtest.h>

#include "enemies/EnemyBase.h"
#include "enemies/HQ.h"
#include "engine/assets/Resources.h"
#include "engine/camerarig/FramingBody.h"
#include "engine/camerarig/VirtualCamera.h"
#include "engine/device/Device.h"
#include "engine/device/Haptics.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "engine/render/PostProcess.h"
#include "engine/render/QualitySettings.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Screen.h"
#include "game/CurrentGame.h"
#include "game/GameManager.h"
#include "game/Lazy.h"
#include "game/Level.h"
#include "game/ResolutionLimitter.h"
#include "game/Tutorial.h"
#include "game/VehicleItemDefinition.h"
#include "game/testing/GameTest.h"
#include "services/OrvoCore.h"
#include "ui/GameHud.h"
#include "vehicle/Health.h"
#include "vehicle/JoystickBase.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleJoystick.h"

namespace ih {
namespace {

// Which parts of a scene the game manager is given.
struct SceneSetup {
  bool joystick = true;
  bool onScreenControls = false;  // the level's own controls, which make the car the player's
  bool tutorial = false;
  const char* profile = "PostProfile";  // null: no post-processing volume
  int targetFrameRate = 60;
};

class GameManagerTest : public GameTest {
 protected:
  // The scene's objects first, then the manager, which wakes last as it would after them in a file.
  GameManager* MakeScene(const SceneSetup& s = {}) {
    auto* camObject = new GameObject("MainVirtualCamera");
    vcam = camObject->AddComponent<VirtualCamera>();
    framing = camObject->AddComponent<FramingBody>();
    if (s.joystick) {
      auto* controls = new GameObject("Controls");
      if (s.onScreenControls)
        joystick = controls->AddComponent<VehicleJoystick>();
      else
        joystick = controls->AddComponent<JoystickBase>();
      auto* buttons = new GameObject("Buttons");
      buttons->transform().SetParent(&controls->transform());
      joystick->buttons = buttons;
    }
    if (s.profile) {
      auto* profile = Resources::Load<PostProcessProfile>(s.profile);
      auto* volumeObject = new GameObject("PostProcess");
      // Kept inactive until the profile is assigned, so the volume doesn't wake without one.
      volumeObject->SetActive(false);
      volume = volumeObject->AddComponent<PostProcessVolume>();
      volume->profile = profile;
      volumeObject->SetActive(true);
    }
    if (s.tutorial) tutorial = (new GameObject("Tutorial"))->AddComponent<Tutorial>();
    hud = (new GameObject("GameHud"))->AddComponent<GameHud>();

    auto* go = new GameObject("GameManager");
    // An active object would wake the manager inside AddComponent, before its references are set.
    // Here it wakes at SetActive(true), with every field filled.
    go->SetActive(false);
    auto* gm = go->AddComponent<GameManager>();
    // These come from the fixture's members, which a later MakeScene overwrites only for the parts
    // it creates. A second call that leaves a part out hands the manager the earlier one.
    gm->PostProcessVolume = volume;
    gm->tutorial = tutorial;
    gm->gameJoystick = joystick;
    gm->vCam = vcam;
    gm->targetFrameRate = s.targetFrameRate;
    go->SetActive(true);
    return gm;
  }

  // Null both when there is no volume and when the profile has no bloom settings, so tests that
  // dereference it need a profile with bloom.
  Bloom* bloom() const { return volume ? volume->profile->TryGetSettings<Bloom>() : nullptr; }

  VirtualCamera* vcam = nullptr;
  FramingBody* framing = nullptr;
  JoystickBase* joystick = nullptr;
  PostProcessVolume* volume = nullptr;
  Tutorial* tutorial = nullptr;
  GameHud* hud = nullptr;
};

TEST_F(GameManagerTest, MainMenuRegistersAppliesSettingsAndMakesNoLevelOrVehicle) {
  // Stored before the scene is made: the haptics switch is checked below before any frame has run.
  Prefs::SetInt("vibrate", 0);
  CurrentGame::set_GraphicsDetailLevel(1);
  GameManager* gm = MakeScene({.joystick = false});
  EXPECT_EQ(Lazy::gameManager.get(), gm);
  EXPECT_EQ(Lazy::mainVcam.get(), vcam);
  EXPECT_EQ(Lazy::mainCameraTransform.get(), &vcam->transform());
  EXPECT_FALSE(Tutorial::IsActive);
  EXPECT_FALSE(Haptics::enabled());  // the saved switch reaches the haptics module at creation
  EXPECT_EQ(Application::targetFrameRate(), 60);
  EXPECT_EQ(Physics::gravity(), (Vector3{0, -9.81f, 0}));

  Step(3);
  EXPECT_TRUE(FindObjectsOfType<Level>().empty());
  EXPECT_TRUE(FindObjectsOfType<Vehicle>().empty());
  EXPECT_FALSE(Lazy::playerVehicle);
  EXPECT_FALSE(gm->vCamTransposer);
  EXPECT_EQ(QualitySettings::shadows, ShadowQuality::HardOnly);
  EXPECT_FALSE(bloom()->active);
  // Asking for the selected level must not write a default into the store.
  EXPECT_FALSE(Prefs::HasKey("selectedLevel"));
}

TEST_F(GameManagerTest, LevelSceneMakesTheSelectedLevelAndVehicle) {
  CurrentGame::set_selectedLevel(1);
  CurrentGame::set_selectedVehicleIndex(1);
  // Without this ownership key the manager would turn the Tank down and drive an owned body, as
  // AnUnboughtSelectedBodyGivesWayToAnOwnedOne shows.
  Prefs::SetInt("Tank Tank_Owned", 1);
  GameManager* gm = MakeScene();
  ASSERT_TRUE(Lazy::level);
  EXPECT_EQ(Lazy::level->gameObject().name(), "Second(Clone)");
  EXPECT_EQ(FindObjectsOfType<Level>().size(), 1u);
  EXPECT_FALSE(Lazy::playerVehicle);  // the vehicle waits for the first frame

  Step();
  ASSERT_TRUE(Lazy::playerVehicle);
  Vehicle* car = Lazy::playerVehicle.get();
  EXPECT_EQ(car->gameObject().name(), "Tank");
  EXPECT_EQ(car->transform().parent(), nullptr);
  ASSERT_TRUE(car->definition);
  EXPECT_EQ(car->definition->name(), "Tank");
  EXPECT_EQ(car->joystick.get(), joystick);
  EXPECT_EQ(vcam->follow.get(), &car->transform());
  EXPECT_EQ(gm->vCamTransposer.get(), framing);
}

TEST_F(GameManagerTest, LevelStartIsReportedOneBasedWhenTheServicesRun) {
  MakeScene();
  EXPECT_FALSE(log_->Contains("Level_Started_"));  // no service core: no event, nothing else changes
  EXPECT_TRUE(Lazy::level);

  (new GameObject("OrvoCore"))->AddComponent<OrvoCore>();
  ASSERT_NE(OrvoCore::Instance(), nullptr);
  // Index 1 is the second level, so the event carries 2. The first scene's manager had no service
  // core to report to; this second one, made after the core, does.
  CurrentGame::set_selectedLevel(1);
  MakeScene();
  EXPECT_TRUE(log_->Contains("Level_Started_2"));
}

// The shop stores any body the player looks at; the level drives only one that was bought, and stores
// that, so that the skill units spent are taken from the body driven.
TEST_F(GameManagerTest, AnUnboughtSelectedBodyGivesWayToAnOwnedOne) {
  CurrentGame::set_selectedVehicleIndex(1);
  MakeScene();
  Step();
  ASSERT_TRUE(Lazy::playerVehicle);
  EXPECT_EQ(Lazy::playerVehicle->definition->name(), "Buggy");
  // The replacement is written back to the store, whereas a level index outside the catalogue is
  // only replaced for the session and stays stored as it was.
  EXPECT_EQ(CurrentGame::selectedVehicleIndex(), 0);
  EXPECT_TRUE(log_->Contains("the selected vehicle body 1 is not owned; driving body 0 instead"));
}

TEST_F(GameManagerTest, TutorialMakesNoLevelAndAlwaysDrivesTheFirstBody) {
  CurrentGame::set_selectedVehicleIndex(1);
  MakeScene({.tutorial = true});
  EXPECT_TRUE(Tutorial::IsActive);
  EXPECT_FALSE(Lazy::level);
  Step();
  EXPECT_TRUE(FindObjectsOfType<Level>().empty());
  ASSERT_TRUE(Lazy::playerVehicle);
  EXPECT_EQ(Lazy::playerVehicle->gameObject().name(), "Buggy");
  EXPECT_EQ(Lazy::playerVehicle->definition->name(), "Buggy");
}

TEST_F(GameManagerTest, SavedIndicesOutsideTheCatalogueFallBackToTheFirstLevelAndBody) {
  struct Case {
    // The test catalogue holds two levels and two bodies, so valid indices are 0 and 1. The last
    // pair, 2 and 2, is the first value past the end.
    int level, body;
  } cases[] = {{9, -2}, {-1, 7}, {2, 2}};
  (new GameObject("OrvoCore"))->AddComponent<OrvoCore>();
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.level << " " << c.body);
    // Cleared on each pass, so a message left by an earlier case can't satisfy the checks of this
    // one.
    log_->Clear();
    CurrentGame::set_selectedLevel(c.level);
    CurrentGame::set_selectedVehicleIndex(c.body);
    MakeScene();
    Step(2);
    ASSERT_TRUE(Lazy::level);
    EXPECT_EQ(Lazy::level->gameObject().name(), "First(Clone)");
    ASSERT_TRUE(Lazy::playerVehicle);
    EXPECT_EQ(Lazy::playerVehicle->definition->name(), "Buggy");
    EXPECT_TRUE(log_->Contains("Level_Started_1")) << "reported as the level it plays";
    EXPECT_TRUE(log_->Contains(Str("Saved value 'selectedLevel' is ", c.level, ", outside 0..1; using 0")));
    EXPECT_TRUE(
        log_->Contains(Str("Saved value 'selectedVehicleIndex' is ", c.body, ", outside 0..1; using 0")));
    // The index is corrected before the library is asked, so the library has no missing entry to
    // complain about.
    EXPECT_FALSE(log_->Contains("GameLibrary: no"));
    EXPECT_EQ(Prefs::GetInt("selectedLevel"), c.level) << "the saved value is left for the menu to replace";
    // Removed at once rather than at the end of a frame, so the next pass starts with no level or
    // vehicle and what it finds was made from its own saved values.
    for (Vehicle* v : FindObjectsOfType<Vehicle>()) DestroyImmediate(&v->gameObject());
    for (Level* l : FindObjectsOfType<Level>()) DestroyImmediate(&l->gameObject());
  }
}

TEST_F(GameManagerTest, CameraDistanceFollowsTheVehicleSpeed) {
  GameManager* gm = MakeScene();
  Step();
  ASSERT_TRUE(Lazy::playerVehicle);
  Rigidbody* body = Lazy::playerVehicle->rBody.get();
  ASSERT_NE(body, nullptr);
  struct Case {
    Vector3 velocity;
    // The distance is 20 plus half the speed, held at 25. Velocity (3, 0, 4) has speed 5 and gives
    // 22.5; speed 10 gives exactly 25, and speed 30 would give 35 but stays at 25. The last case
    // is purely vertical, so the full 3D speed counts, not just the speed over the ground.
    float distance;
  } cases[] = {{{0, 0, 0}, 20}, {{0, 0, 4}, 22}, {{3, 0, 4}, 22.5f}, {{10, 0, 0}, 25}, {{0, 30, 0}, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.velocity.magnitude());
    body->set_velocity(c.velocity);
    // Called by hand so that no physics step changes the velocity between setting it and reading
    // the distance.
    gm->FixedUpdate();
    EXPECT_FLOAT_EQ(framing->cameraDistance, c.distance);
  }
  // It also runs by itself in the physics step.
  framing->cameraDistance = 3;
  // The 3 just planted lies outside the 20 to 25 that speed can produce, so a return to 20 proves
  // the physics step wrote it.
  body->set_velocity({0, 0, 0});
  Step(2);
  EXPECT_FLOAT_EQ(framing->cameraDistance, 20);
}

TEST_F(GameManagerTest, GraphicsLevelsSetQualityShadowsBloomAndParticles) {
  struct Case {
    int detail;
    int quality;
    ShadowQuality shadows;
    bool bloom;
    float particles;
  } cases[] = {{2, 1, ShadowQuality::All, true, 1.f},
               {1, 1, ShadowQuality::HardOnly, false, 0.6f},
               {0, 0, ShadowQuality::Disable, false, 0.3f},
               // Saved levels outside 0..2 read as low.
               {7, 0, ShadowQuality::Disable, false, 0.3f},
               {-1, 0, ShadowQuality::Disable, false, 0.3f}};
  // One manager serves all the cases: SetGraphicsLevel reads the saved level afresh on each call,
  // so a settings menu can store a new level and call it again.
  GameManager* gm = MakeScene({.joystick = false});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail);
    CurrentGame::set_GraphicsDetailLevel(c.detail);
    gm->SetGraphicsLevel();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), c.quality);
    EXPECT_EQ(QualitySettings::shadows, c.shadows);
    // Quality 1 brings 4 samples and quality 0 none. Detail levels 2 and 1 share quality 1 and
    // differ only in shadows, bloom and particles.
    EXPECT_EQ(QualitySettings::antiAliasing(), c.quality == 1 ? 4 : 0);  // applied with the level
    EXPECT_EQ(bloom()->active, c.bloom);
    EXPECT_FLOAT_EQ(QualitySettings::particleDetail, c.particles);
  }
}

TEST_F(GameManagerTest, MissingVolumeOrBloomIsSkipped) {
  // The null profile builds a scene without a volume; PlainProfile gives a volume whose profile
  // has no bloom. Both must still get the rest of the graphics level.
  for (const char* profile : {static_cast<const char*>(nullptr), "PlainProfile"}) {
    SCOPED_TRACE(profile ? profile : "no volume");
    GameManager* gm = MakeScene({.joystick = false, .profile = profile});
    CurrentGame::set_GraphicsDetailLevel(0);
    gm->SetGraphicsLevel();
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 0);
    // MakeScene leaves this member alone when no profile is asked for, so it is cleared to keep
    // one pass's volume out of the next.
    volume = nullptr;
  }
}

TEST_F(GameManagerTest, FrameRateAfterTheFirstFrameFollowsBatterySaving) {
  struct Case {
    bool batterySave;
    int targetFrameRate;
    int expected;
  } cases[] = {{true, 90, 40}, {false, 90, 60}, {true, 30, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.targetFrameRate);
    CurrentGame::set_BatterySave(c.batterySave);
    MakeScene({.joystick = false, .targetFrameRate = c.targetFrameRate});
    // The manager's own rate holds from waking until the first frame replaces it.
    EXPECT_EQ(Application::targetFrameRate(), c.targetFrameRate);
    Step();
    EXPECT_EQ(Application::targetFrameRate(), c.expected);
  }
}

// Starts one of each thing that ending a level has to stop or inform: awake enemies, an inactive
// one, a coroutine on the level, a running tween and the controls. Each is confirmed running or
// put in a known state first, so a later change comes from PrepareEndLevel.
class EndLevelTest : public GameManagerTest {
 protected:
  void SetUp() override {
    GameManagerTest::SetUp();
    gm = MakeScene();
    Step();
    ASSERT_TRUE(Lazy::playerVehicle);
    car = Lazy::playerVehicle.get();
    // A spot away from the origin, so a camera target left at the default position would be
    // noticed.
    car->transform().set_position({4, 0, 9});
    for (int i = 0; i < 2; ++i) enemies.push_back((new GameObject("Enemy"))->AddComponent<EnemyBase>());
    // Two different starting states, so the test shows that an enemy's state is replaced whatever
    // it was doing.
    enemies[0]->state = EnemyState::Chase;
    enemies[1]->state = EnemyState::Look;
    sleeper = (new GameObject("Sleeper"))->AddComponent<EnemyBase>();
    sleeper->state = EnemyState::Chase;
    sleeper->gameObject().SetActive(false);
    Lazy::level->StartCoroutine(CountFrames());
    // Runs from 0 to 1 over ten seconds, so it is still far from its end when the level stops and
    // a value below 1 means it was cut short.
    tween = Tweens::To([this] { return tweened; }, [this](float v) { tweened = v; }, 1.f, 10.f);
    Step();
    ASSERT_GT(levelFrames, 0);
  }
  // Never ends by itself, so its counter stands still only when the level's coroutines are
  // stopped.
  Routine CountFrames() {
    for (;;) {
      ++levelFrames;
      co_await Wait::Frame();
    }
  }
  void ExpectFrozen() {
    // Speed alone gives 20 or more, so 15 can only have been set by the level's end.
    EXPECT_FLOAT_EQ(framing->cameraDistance, 15);
    EXPECT_FALSE(tween.IsActive());
    EXPECT_LT(tweened, 1.f);  // killed, not completed
    EXPECT_FALSE(joystick->enabled());
    EXPECT_FALSE(joystick->gameObject().activeSelf());
    EXPECT_FALSE(joystick->buttons->activeSelf());
    EXPECT_EQ(sleeper->state, EnemyState::Chase);  // only active enemies are told
    int frames = levelFrames;
    // Three more frames would raise the counter if the coroutine were still running.
    Step(3);
    EXPECT_EQ(levelFrames, frames);
  }

  GameManager* gm = nullptr;
  Vehicle* car = nullptr;
  std::vector<EnemyBase*> enemies;
  EnemyBase* sleeper = nullptr;
  int levelFrames = 0;
  float tweened = 0;
  Tween tween;
};

TEST_F(EndLevelTest, LosingFreezesTheSceneAndWatchesTheWreck) {
  gm->PrepareEndLevel(false);
  EXPECT_FALSE(Lazy::playerVehicle);
  ASSERT_TRUE(vcam->follow);
  EXPECT_EQ(vcam->follow->gameObject().name(), "GameOverCamTarget");
  EXPECT_EQ(vcam->follow->position(), (Vector3{4, 0, 9}));
  // The state is the enemies' own view of the result: they win when the player loses, and drop to
  // None when the player wins.
  for (EnemyBase* e : enemies) EXPECT_EQ(e->state, EnemyState::Win);
  EXPECT_TRUE(log_->Contains("level 1: lost"));
  ExpectFrozen();
  // With the vehicle gone from the registry the distance stays where the loss left it.
  EXPECT_FLOAT_EQ(framing->cameraDistance, 15);
}

TEST_F(EndLevelTest, WinningKeepsTheCameraOnTheVehicle) {
  gm->PrepareEndLevel(true);
  EXPECT_EQ(Lazy::playerVehicle.get(), car);
  EXPECT_EQ(vcam->follow.get(), &car->transform());
  EXPECT_EQ(World::Current().Find("GameOverCamTarget"), nullptr);
  for (EnemyBase* e : enemies) EXPECT_EQ(e->state, EnemyState::None);
  EXPECT_TRUE(log_->Contains("level 1: won"));
  EXPECT_FLOAT_EQ(framing->cameraDistance, 15);
  EXPECT_FALSE(joystick->gameObject().activeSelf());
}

TEST_F(EndLevelTest, WithoutAVehicleTheCameraIsLeftAlone) {
  Destroy(&car->gameObject());
  // Destroy takes effect during the frame, so the step makes sure the vehicle is really gone
  // before the level ends.
  Step();
  // Different from the 15 a level's end sets, so finding 21 afterwards shows the camera wasn't
  // touched.
  framing->cameraDistance = 21;
  gm->PrepareEndLevel(false);
  EXPECT_FLOAT_EQ(framing->cameraDistance, 21);
  EXPECT_EQ(World::Current().Find("GameOverCamTarget"), nullptr);
  for (EnemyBase* e : enemies) EXPECT_EQ(e->state, EnemyState::Win);
}

// A level ends with its first result. The three ways it ends, in every order: the last wave cleared, the
// player's car destroyed, the headquarters destroyed.
enum class Ending { Win, Car, HQ };

// Each parameter is one order of the three endings. SetUp prepares a level in which all three can
// still happen, and Happen triggers them one at a time.
class LevelResultTest : public GameManagerTest, public ::testing::WithParamInterface<std::vector<Ending>> {
 protected:
  void SetUp() override {
    GameManagerTest::SetUp();
    (new GameObject("OrvoCore"))->AddComponent<OrvoCore>();
    gm = MakeScene({.onScreenControls = true});
    // The result panel: frame, win, loss.
    panel = new GameObject("GameOver");
    // The order matters: the test reads the children by index, 0 for the frame, 1 for the win and
    // 2 for the loss. All start hidden, so a visible one was shown by the result.
    for (const char* name : {"Frame", "Win", "Loss"}) {
      auto* child = new GameObject(name);
      child->transform().SetParent(&panel->transform(), false);
      child->SetActive(false);
    }
    panel->SetActive(false);
    hud->gameOverObject = panel;
    // The level's one wave: a single enemy, there as soon as the wave starts.
    Lazy::level->attackWaves[0].groups[0].waitTime = 0.f;
    auto* hqObject = new GameObject("HQ");
    hqObject->AddComponent<Health>()->fullEnergy = 10.f;
    hq = hqObject->AddComponent<HQ>();
    Step();
    ASSERT_TRUE(Lazy::playerVehicle);
    car = Lazy::playerVehicle.get();
    // The wave takes some frames to bring its enemy in; the loop gives it up to 120, about two
    // seconds, and the assertion after it stops the test if none came.
    for (int i = 0; i < 120 && Lazy::level->enemies.empty(); ++i) Step();
    ASSERT_EQ(Lazy::level->enemies.size(), 1u);
    lastEnemy = Lazy::level->enemies[0].get();
  }
  // Brings about one ending, then runs 20 frames, about a third of a second, so the wave loop and
  // the destruction can take effect before the next ending is tried. An earlier ending may already
  // have removed the car or the enemy, hence the null checks.
  void Happen(Ending e) {
    switch (e) {
      case Ending::Win:  // what the player's guns would do; the wave loop sees it at its next check
        if (lastEnemy) lastEnemy->Die(Vector3::zero());
        break;
      case Ending::Car:
        if (car) car->health()->Hit(Vector3::zero(), 1e6f);
        break;
      case Ending::HQ:
        hq->GetComponent<Health>()->Hit(Vector3::zero(), 1e6f);
        break;
    }
    Step(20);
  }
  // Counts log entries that carry a success or a failure event for any level, so a second result
  // shows up even if it is of the other kind.
  int ResultEvents() const {
    int n = 0;
    for (const LogEntry& e : log_->entries())
      n += e.message.find("Level_Success_") != std::string::npos || e.message.find("Level_Failed_") != std::string::npos;
    return n;
  }

  GameManager* gm = nullptr;
  GameObject* panel = nullptr;
  HQ* hq = nullptr;
  // Held as Ref because the test destroys these two: a Ref reads as empty once its object is gone,
  // where a plain pointer would dangle.
  Ref<Vehicle> car;
  Ref<EnemyBase> lastEnemy;
};

TEST_P(LevelResultTest, TheFirstResultIsTheOnlyOne) {
  const std::vector<Ending>& order = GetParam();
  for (Ending e : order) Happen(e);
  // Only the first ending decides. In the order Car, Win, HQ the car is lost first, so the level
  // counts as lost although its last enemy dies later.
  bool won = order[0] == Ending::Win;
  EXPECT_EQ(ResultEvents(), 1);
  EXPECT_TRUE(log_->Contains(won ? "Level_Success_1" : "Level_Failed_1"));
  EXPECT_EQ(log_->Count(won ? "level 1: won" : "level 1: lost"), 1);
  EXPECT_FALSE(log_->Contains(won ? "level 1: lost" : "level 1: won"));
  // Winning level index 0 unlocks index 1. After a loss the value reads as 0 and its key must not
  // exist at all.
  EXPECT_EQ(CurrentGame::unlockedLevel(), won ? 1 : 0);
  EXPECT_EQ(Prefs::HasKey("unlockedLevel"), won) << "a later loss unlocks nothing, and takes nothing back";

  // The panel of the first result comes up in full and stays the only one.
  Step(5 * 60);
  Transform& root = panel->transform();
  EXPECT_TRUE(root.GetChild(0)->gameObject().activeSelf()) << "the frame with the way back to the menu";
  // Full scale shows that the frame's appearance has finished after the five seconds, not just
  // begun.
  EXPECT_EQ(root.GetChild(0)->localScale(), Vector3::one());
  EXPECT_EQ(root.GetChild(1)->gameObject().activeSelf(), won);
  EXPECT_EQ(root.GetChild(2)->gameObject().activeSelf(), !won);
}

INSTANTIATE_TEST_SUITE_P(
    EveryOrder, LevelResultTest,
    ::testing::Values(std::vector<Ending>{Ending::Win, Ending::Car, Ending::HQ},
                      std::vector<Ending>{Ending::Win, Ending::HQ, Ending::Car},
                      std::vector<Ending>{Ending::Car, Ending::Win, Ending::HQ},
                      std::vector<Ending>{Ending::Car, Ending::HQ, Ending::Win},
                      std::vector<Ending>{Ending::HQ, Ending::Win, Ending::Car},
                      std::vector<Ending>{Ending::HQ, Ending::Car, Ending::Win}),
    [](const ::testing::TestParamInfo<std::vector<Ending>>& info) {
      // Joins the endings into the case's name, such as WinCarHQ, so a failing order can be read
      // from the test's name.
      std::string name;
      for (Ending e : info.param) name += e == Ending::Win ? "Win" : e == Ending::Car ? "Car" : "HQ";
      return name;
    });

using ResolutionTest = GameTest;

TEST_F(ResolutionTest, WideScreensAreCappedKeepingTheAspectRatio) {
  struct Case {
    int width, height, maxWidth;
    int expectedWidth, expectedHeight;
    // The new height keeps the ratio: 1080 * 1280 / 2400 = 576. A width equal to the maximum, as
    // in 1280 by 720, is left alone.
    const char* line;  // null: nothing changes and nothing is logged
  } cases[] = {
      {2400, 1080, 1280, 1280, 576, "RESOLUTION set to: 1280 : 576"},
      {1920, 1080, 1280, 1280, 720, "RESOLUTION set to: 1280 : 720"},
      {1281, 1000, 1280, 1280, 999, "RESOLUTION set to: 1280 : 999"},  // floor, not round
      {1280, 720, 1280, 1280, 720, nullptr},
      {800, 600, 1280, 800, 600, nullptr},
  };
  // The width is a private field, so the test reaches it through the type registry, by the same
  // name that scene data uses.
  const FieldInfo* field = TypeRegistry::Instance().Find("ResolutionLimitter")->FindField("_maxWidth");
  ASSERT_NE(field, nullptr);
  EXPECT_FALSE(field->isPublic);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " max " << c.maxWidth);
    log_->Clear();
    Device::SetScreenSize(c.width, c.height);
    auto* limiter = (new GameObject("Limiter"))->AddComponent<ResolutionLimitter>();
    // Set before the first Step, which is when the limiter reads it; until then it holds 0.
    field->As<int>(limiter) = c.maxWidth;
    Step();
    EXPECT_EQ(Screen::width(), c.expectedWidth);
    EXPECT_EQ(Screen::height(), c.expectedHeight);
    if (c.line)
      EXPECT_EQ(log_->Count(c.line), 1);
    else
      EXPECT_FALSE(log_->Contains("RESOLUTION"));
    Destroy(&limiter->gameObject());
  }
}

TEST_F(ResolutionTest, AMissingWidthIsReportedNotApplied) {
  Device::SetScreenSize(2400, 1080);
  (new GameObject("Limiter"))->AddComponent<ResolutionLimitter>();
  Step();
  EXPECT_EQ(Screen::width(), 2400);
  // With no width set the field stays 0, which is reported by object name instead of being applied
  // as a limit of zero pixels.
  EXPECT_TRUE(log_->Contains("ResolutionLimitter on 'Limiter': _maxWidth 0"));
  EXPECT_FALSE(log_->Contains("RESOLUTION"));
}

}  // namespace
}  // namespace ih
