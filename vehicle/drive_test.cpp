// The shipped bodies on flat ground, driven the way the player drives them: each must pull away to most
// of its top speed quickly without leaving the ground, hold that speed steadily, turn round on the stick
// and back up cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/assets/Resources.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/GameLibrary.h"
#include "game/Lazy.h"
#include "game/VehicleItemDefinition.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleJoystick.h"
#include "vehicle/VehicleWheel.h"
#include "vehicle/testing/VehicleTest.h"

namespace ih {
namespace {

Vector2 StickTowards(float headingDegrees) {
  float a = (90.f - headingDegrees) * Mathf::Deg2Rad;
  return {std::cos(a), std::sin(a)};
}

class ShippedBodyTest : public VehicleTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    Resources::SetRoot(std::filesystem::path(IH_SOURCE_DIR) / "assets");
    Physics::set_gravity({0, -9.81f, 0});
    Ground(0.f, 600.f);
    controls = MakeControls();
    MakeGameManager(controls.stick);
    // As the game manager makes the player's car: from the catalogue record, named after its template.
    auto* body = Resources::Load<VehicleBodyDefinition>(std::string("items/bodies/") + GetParam());
    ASSERT_NE(body, nullptr);
    GameObject* made = body->Generate(nullptr);
    made->set_name(body->itemTemplate->name());
    car = made->GetComponent<Vehicle>();
    car->definition = body;
    car->joystick = controls.stick;
    Lazy::playerVehicle = car;
    Steps(50);  // settled on its hull
    rb = car->rBody.get();
  }
  // The thumb on the stick: the brake lets go, the stick points where asked.
  void Hold(Vector2 direction) {
    car->set_VehicleBreak(false);
    controls.stick->input = direction;
  }
  void Release() {
    controls.stick->input = Vector2::zero();
    controls.stick->set_gear(0);
    car->set_VehicleBreak(true);
  }
  float Speed() const { return rb->velocity().magnitude(); }
  float Forward() const { return Vector3::Dot(rb->velocity(), car->transform().forward()); }
  float Heading() const { return rb->rotation().eulerAngles().y; }
  float Tilt() const { return Vector3::Angle(car->transform().up(), Vector3::up()); }
  int GroundedWheels() const {
    int n = 0;
    for (const Ref<VehicleWheel>& w : car->wheels) n += w->IsGrounded();
    return n;
  }
  // Runs `steps` physics steps and keeps the worst of what matters on the way.
  struct Track {
    float maxTilt = 0.f, minSpeed = 1e9f, maxSpeed = 0.f;
    int airborneSteps = 0;
  };
  Track Run(int steps) {
    Track t;
    for (int i = 0; i < steps; ++i) {
      Steps(1);
      t.maxTilt = std::max(t.maxTilt, Tilt());
      t.minSpeed = std::min(t.minSpeed, Speed());
      t.maxSpeed = std::max(t.maxSpeed, Speed());
      t.airborneSteps += GroundedWheels() < 4;
    }
    return t;
  }

  Controls controls;
  Vehicle* car = nullptr;
  Rigidbody* rb = nullptr;
};

TEST_P(ShippedBodyTest, PullsAwayToTopSpeedAndHoldsItOnTheGround) {
  float top = car->topSpeed;
  ASSERT_GT(top, 10.f) << "the catalogue's speed reached the car";
  rb->set_position({0, 0, -250});  // room to run: 15 s ahead
  Hold({0, 1});
  int reached = 0;
  Track start;
  for (int i = 1; i <= 250 && !reached; ++i) {  // 5 s
    Track t = Run(1);
    start.maxTilt = std::max(start.maxTilt, t.maxTilt);
    start.airborneSteps += t.airborneSteps;
    if (Speed() >= 0.8f * top) reached = i;
  }
  EXPECT_GT(reached, 0) << GetParam() << " did not reach 80 % of " << top << " in 5 s";
  EXPECT_EQ(start.airborneSteps, 0) << "every wheel stays on the ground";
  EXPECT_LT(start.maxTilt, 8.f);
  Run(300);
  Track cruise = Run(100);
  EXPECT_LT(cruise.maxSpeed, top) << "the power curve holds it below its top speed";
  EXPECT_LT(cruise.maxSpeed - cruise.minSpeed, 0.05f * top) << "at a steady speed";
  EXPECT_GT(cruise.minSpeed, 0.85f * top);
  EXPECT_EQ(cruise.airborneSteps, 0);
  EXPECT_LT(cruise.maxTilt, 3.f);
  EXPECT_NEAR(Mathf::DeltaAngle(0.f, Heading()), 0.f, 2.f) << "it runs straight";
  RecordProperty("seconds_to_80_percent", std::to_string(reached * kStep));
  RecordProperty("cruise_speed", std::to_string(cruise.maxSpeed));
}

TEST_P(ShippedBodyTest, TurnsRoundOnTheStick) {
  Hold({0, 1});
  Run(150);
  float speed = Speed();
  ASSERT_GT(speed, 8.f);
  // The thumb swings the stick round to point back the way the car came; the gear stays forward.
  Hold(StickTowards(180.f));
  int steps = 0;
  Track turn;
  float maxSlip = 0.f;
  while (steps < 400 && std::fabs(Mathf::DeltaAngle(Heading(), 180.f)) > 10.f) {
    Track t = Run(1);
    turn.maxTilt = std::max(turn.maxTilt, t.maxTilt);
    Vector3 v = rb->velocity();
    if (v.magnitude() > 1.f) maxSlip = std::max(maxSlip, Vector3::Angle(v, car->transform().forward()));
    ++steps;
  }
  EXPECT_LT(steps, 400) << GetParam() << " did not come round";
  RecordProperty("seconds_to_turn_round", std::to_string(steps * kStep));
  RecordProperty("worst_slip_degrees", std::to_string(maxSlip));
  EXPECT_EQ(controls.stick->gear(), 1);
  EXPECT_LT(turn.maxTilt, 25.f) << "no roll-over in the turn";
  Run(100);
  EXPECT_GT(Forward(), 5.f) << "and drives off the new way";
  EXPECT_LT(Vector3::Dot(rb->velocity().normalized(), Vector3::forward()), -0.9f);
}

TEST_P(ShippedBodyTest, BacksUpCleanly) {
  controls.stick->set_HasReverseGear(true);
  Hold(StickTowards(180.f));
  Track back = Run(150);  // 3 s
  EXPECT_EQ(controls.stick->gear(), -1);
  EXPECT_LT(Forward(), -3.f) << GetParam() << " backs up";
  EXPECT_NEAR(Mathf::DeltaAngle(0.f, Heading()), 0.f, 3.f) << "straight back with the stick straight back";
  EXPECT_EQ(back.airborneSteps, 0);
  EXPECT_LT(back.maxTilt, 8.f);
  // Letting go: the hull takes the weight and the car slides to a stop.
  Release();
  int stopped = 0;
  for (int i = 1; i <= 300 && !stopped; ++i) {
    Run(1);
    if (Speed() < 0.2f) stopped = i;
  }
  EXPECT_GT(stopped, 0) << GetParam() << " still sliding after 6 s";
  EXPECT_LT(Tilt(), 3.f);
  RecordProperty("seconds_to_stop_from_reverse", std::to_string(stopped * kStep));
}

INSTANTIATE_TEST_SUITE_P(Bodies, ShippedBodyTest, ::testing::Values("Buggy", "Jeep", "Truck"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

}  // namespace
}  // namespace ih
