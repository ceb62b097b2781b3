/*
 * Puts a player with a joystick into an empty world and checks walking, turning, the saved
 * position and the carried stack. The stick's direction is set by hand, and stepping time turns it
 * into speed, position and angle. What the player carries goes through a ProductContainer on the
 * same object, whose changes reach the animator, the haptics and the layout of the items. Some
 * results are due within the call itself and are read without a Step, others only after one.
 */
#include <gtest/gtest.h>

#include "arcade/base/testing/ArcadeTest.h"
#include "arcade/main/CarryProductSequencer.h"
#include "arcade/main/Player.h"
#include "arcade/main/PlayerCarryProductSequencer.h"
#include "engine/device/Haptics.h"
#include "arcade/main/ProductContainer.h"
#include "engine/anim/AnimatorController.h"
#include "engine/prefs/Prefs.h"
#include "game/Lazy.h"

namespace ih {
namespace {

class PlayerTest : public ArcadeTest {
 protected:
  // The object is active from the start, so the fields are filled in only after the component was
  // added. That is early enough for permanentPosition, since the saved position is applied in the
  // first Step.
  Player* MakePlayer(bool permanentPosition = false) {
    GameObject* go = GameObject::Create("Player");
    stick_ = GameObject::Create("Stick")->AddComponent<JoystickBase>();
    auto* p = go->AddComponent<Player>();
    p->joystick = stick_;
    p->permanentPosition = permanentPosition;
    return p;
  }
  // Compares by distance and not axis by axis, and prints the actual point when it fails.
  static void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
    EXPECT_LT(Vector3::Distance(a, b), tol) << a.x << " " << a.y << " " << a.z;
  }
  // Belongs to the world, and is replaced by every MakePlayer call; after a restart it is stale
  // until the next one.
  JoystickBase* stick_ = nullptr;
};

TEST_F(PlayerTest, RegistersItselfAsTheScenesPlayer) {
  Player* p = MakePlayer();
  EXPECT_EQ(Lazy::player.get(), p);
}

TEST_F(PlayerTest, WithTheStickReleasedItSlowsToAStandstillWithoutMoving) {
  Player* p = MakePlayer();
  Step();
  p->currentSpeed = 3;
  const Vector3 at = p->transform().position();
  StepSeconds(0.5f);
  // 3 - 3 × 0.5 = 1.5. Another 0.6 seconds would take it to -0.3, so the exact 0 checked next
  // shows that slowing down stops at zero.
  EXPECT_NEAR(p->currentSpeed, 1.5f, 0.06f) << "acceleration 3 per second, downwards";
  StepSeconds(0.6f);
  EXPECT_EQ(p->currentSpeed, 0);
  EXPECT_EQ(p->transform().position(), at);
}

TEST_F(PlayerTest, UpOnTheStickWalksAwayFromTheCamera) {
  const struct {
    float cameraYaw;
    Vector3 away;
  } cases[] = {{0, {0, 0, 1}}, {90, {1, 0, 0}}, {180, {0, 0, -1}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cameraYaw);
    GameObject* camera = GameObject::Create("Camera");
    // The camera also looks down by 60 degrees. The distance walked in a second must still be the
    // full speed, so the tilt may neither shorten the step nor lift the player.
    camera->transform().set_eulerAngles({60, c.cameraYaw, 0});
    Lazy::mainCameraTransform = &camera->transform();
    Player* p = MakePlayer();
    stick_->set_Direction({0, 1});
    StepSeconds(3);
    EXPECT_EQ(p->currentSpeed, p->speed) << "speeds up to full";
    const Vector3 from = p->transform().position();
    StepSeconds(1);
    ExpectNear((p->transform().position() - from), c.away * p->speed, 0.1f);
    DestroyImmediate(&p->gameObject());
    DestroyImmediate(camera);
  }
  // This shared entry outlives the test, and the camera it points to is already destroyed.
  Lazy::mainCameraTransform = nullptr;
}

TEST_F(PlayerTest, TurnsTowardsTheStickTheShorterWay) {
  Player* p = MakePlayer();
  stick_->set_Direction({1, 0});  // right: angle 0
  StepSeconds(1);
  EXPECT_NEAR(p->Angle(), 0, 0.01f);
  stick_->set_Direction({0, -1});  // down: -90, reached through -45 rather than through 180
  // One step is enough to tell the ways apart: the short way goes below 0 at once, the long way
  // round would start with positive angles.
  Step();
  EXPECT_LT(p->Angle(), 0);
  StepSeconds(1);
  EXPECT_NEAR(p->Angle(), -90, 0.01f);
  // 180 and -180 are the same heading, so the difference is taken as an angle.
  EXPECT_NEAR(Mathf::DeltaAngle(p->transform().eulerAngles().y, 180), 0, 0.01f) << "facing the camera";
}

TEST_F(PlayerTest, APermanentPositionIsKeptFromTheLastLossOfFocus) {
  Player* p = MakePlayer(true);
  Step();
  ExpectNear(p->transform().position(), {-10, 0, 0});  // a fresh install
  p->transform().set_position({3, 0, 4});
  // Gaining focus must not save; only the loss of it writes the key.
  world().SendApplicationFocus(true);
  EXPECT_FALSE(Prefs::HasKey("PlayerPosition"));
  world().SendApplicationFocus(false);
  EXPECT_EQ(Prefs::GetString("PlayerPosition"), R"({"x":3.0,"y":0.0,"z":4.0})");

  Restart();
  Player* again = MakePlayer(true);
  // Differs from both the default and the saved point, so the check shows that loading overrides
  // where the scene put the player.
  again->transform().set_position({1, 1, 1});
  Step();
  ExpectNear(again->transform().position(), {3, 0, 4});

  Restart();
  Player* free = MakePlayer(false);
  free->transform().set_position({1, 1, 1});
  Step();
  // A player without a permanent position neither loads nor saves: the record is still the one
  // from the first run.
  world().SendApplicationFocus(false);
  ExpectNear(free->transform().position(), {1, 1, 1});
  EXPECT_EQ(Prefs::GetString("PlayerPosition"), R"({"x":3.0,"y":0.0,"z":4.0})");
}

TEST_F(PlayerTest, ADamagedSavedPositionReadsAsTheDefault) {
  // Cut off in the middle of the record. The player must start as on a fresh install, and the log
  // must name the key.
  Prefs::SetString("PlayerPosition", "{\"x\":");
  Player* p = MakePlayer(true);
  Step();
  ExpectNear(p->transform().position(), {-10, 0, 0});
  EXPECT_TRUE(log_->Contains("Stored preference 'PlayerPosition' is not a valid record"));
}

TEST_F(PlayerTest, CarriesWithTheCarryingPoseWhileTheStackHoldsSomething) {
  Player* p = MakePlayer();
  auto* animator = p->gameObject().AddComponent<Animator>();
  animator->controller = Resources::Load<AnimatorController>("anim/Figure");
  p->gameObject().AddComponent<CarryProductSequencer>();
  auto* stack = p->gameObject().AddComponent<ProductContainer>();
  Step();
  EXPECT_EQ(animator->GetLayerWeight(1), 0);
  stack->Pull(Apple()->Generate(nullptr), nullptr);
  // Read with no Step since Pull, so the pose has to change within the call; the same holds for
  // UseProduct when the stack runs empty.
  EXPECT_EQ(animator->GetLayerWeight(1), 1);
  stack->UseProduct(0, nullptr);
  EXPECT_EQ(animator->GetLayerWeight(1), 0);
}

TEST_F(PlayerTest, TheCarriedStackTapsOnEveryChangeAndLeansBackWhileWalking) {
  Player* p = MakePlayer();
  auto* layout = p->gameObject().AddComponent<PlayerCarryProductSequencer>();
  layout->isLeaning = true;
  layout->offset = {0, 1, 0};
  auto* stack = p->gameObject().AddComponent<ProductContainer>();
  for (int i = 0; i < 3; ++i) stack->Pull(Apple()->Generate(nullptr), nullptr);
  EXPECT_EQ(Haptics::count(HapticKind::LightTap), 3);
  StepSeconds(0.5f);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(stack->products[i]->transform().localPosition(), (Vector3{0, 1.f + i, 0}));

  stick_->set_Direction({0, 1});
  StepSeconds(2);
  ASSERT_GT(p->currentSpeed, 0);
  // Starts above any expected value, so the lowest item, whose z should be about 0, passes the
  // first comparison.
  float previous = 1;
  for (int i = 0; i < 3; ++i) {
    const Vector3 at = stack->products[i]->transform().localPosition();
    EXPECT_EQ(at.y, 1.f + i) << "heights stay";
    // Lean curve is the identity in the test record: (i / n) × speed × MaxLean backwards.
    EXPECT_NEAR(at.z, -(i / 3.f) * p->currentSpeed * 0.1f, 1e-4f) << i;
    EXPECT_LE(at.z, previous) << "higher items trail more";
    previous = at.z;
  }
}

}  // namespace
}  // namespace ih
