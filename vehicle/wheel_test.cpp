// The ray-cast wheels: spring, damper, grip and drive forces seen as the body's velocity change over one
// physics step, with gravity off so nothing else moves the car.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/assets/Resources.h"
#include "game/VehicleItemDefinition.h"
#include "vehicle/JoystickBase.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleWheel.h"
#include "vehicle/testing/VehicleTest.h"

namespace ih {
namespace {

constexpr const char* kWheels[] = {"FL", "FR", "RL", "RR"};
// The racer's wheel pivots sit 0.25 above its origin; this puts them 0.2 above the ground.
constexpr Vector3 kPivotsAtPointTwo{0.f, -0.05f, 0.f};

class WheelTest : public VehicleTest {
 protected:
  void SetUp() override {
    VehicleTest::SetUp();
    Ground();
    stick = MakeStick();
    car = MakeRacer(kPivotsAtPointTwo, stick);
    ASSERT_NE(car, nullptr);
    body = car->rBody.get();
  }
  // Velocity after one physics step that starts at `v`.
  Vector3 StepFrom(Vector3 v) {
    body->set_velocity(v);
    body->set_angularVelocity({});
    Steps(1);
    return body->velocity();
  }

  JoystickBase* stick = nullptr;
  Vehicle* car = nullptr;
  Rigidbody* body = nullptr;
};

TEST_F(WheelTest, SpringPushesByCompressionLessDampingAndLiftsTheVisual) {
  car->set_VehicleBreak(false);
  // strength 2000, damper 150, four wheels, mass 100: 4 × (0.1 × 2000 − vy × 150) / 100 × 0.02 per step.
  struct Case {
    float vy, after;
  } cases[] = {{0.f, 0.16f}, {0.5f, 0.5f + 0.1f}, {-0.5f, -0.5f + 0.22f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vy);
    body->set_position(kPivotsAtPointTwo);
    EXPECT_NEAR(StepFrom({0, c.vy, 0}).y, c.after, 1e-3f);
  }
  for (const char* name : kWheels) {
    VehicleWheel* w = Wheel(car, name);
    EXPECT_TRUE(w->IsGrounded()) << name;
    EXPECT_NEAR(w->wheelVisual->transform().localPosition().y, 0.1f, 1e-3f) << name;
  }
}

TEST_F(WheelTest, BrakedWheelsPushNothingButShowTheMarkerAndStayGrounded) {
  ASSERT_TRUE(car->VehicleBreak());  // held from the start until the stick is touched
  Vector3 after = StepFrom({1, 0.5f, 0});
  EXPECT_EQ(after, (Vector3{1, 0.5f, 0}));
  for (const char* name : kWheels) {
    VehicleWheel* w = Wheel(car, name);
    EXPECT_TRUE(w->WheelBreak()) << name;
    EXPECT_TRUE(w->breakSceneObject->activeSelf()) << name;
    EXPECT_TRUE(w->IsGrounded()) << name;
  }
  EXPECT_TRUE(car->isGrounded);
  car->set_VehicleBreak(false);
  EXPECT_FALSE(Wheel(car, "RR")->breakSceneObject->activeSelf());
}

TEST_F(WheelTest, GripIsFullOnSteeredWheelsAndHalfOnTheOthers) {
  struct Case {
    const char* wheel;
    float grip;
  } cases[] = {{"FL", 0.8f}, {"FR", 0.8f}, {"RL", 0.4f}, {"RR", 0.4f}};
  // The default slick wheels carry grip 0.8.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(Wheel(car, c.wheel)->tireGripFactor, c.grip) << c.wheel;
  for (const char* name : kWheels) Wheel(car, name)->SetWheelGrip(1.f);
  EXPECT_FLOAT_EQ(Wheel(car, "FR")->tireGripFactor, 1.f);
  EXPECT_FLOAT_EQ(Wheel(car, "RL")->tireGripFactor, 0.5f);
}

TEST_F(WheelTest, WithoutGearOrStickThereIsNoDriveButGripStillStopsTheSlide) {
  car->set_VehicleBreak(false);
  // A still stick has no angle to steer by; keep the front wheels straight so only grip and drive act.
  car->maxSteer = 0.f;
  struct Case {
    const char* what;
    Vector2 direction;
    int gear;
  } cases[] = {{"stick below the gear threshold", {0, 0.05f}, 0}, {"stick released in gear", {0, 0}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stick->set_Direction(c.direction);
    stick->set_gear(c.gear);
    body->set_position(kPivotsAtPointTwo);
    body->set_rotation(Quaternion::identity());
    // Sliding sideways at 2: each wheel takes 5 × grip × 2 / 0.02 N; grips 0.8, 0.8, 0.4, 0.4.
    Vector3 after = StepFrom({2, 0, 3});
    EXPECT_NEAR(after.x, 2.f - 1200.f / 100.f * 0.02f, 1e-3f);
    EXPECT_NEAR(after.z, 3.f, 1e-4f);
    EXPECT_EQ(stick->gear(), c.gear);
  }
}

TEST_F(WheelTest, DriveFollowsThePowerCurveAndHoldsItsLastValueAboveTopSpeed) {
  car->set_VehicleBreak(false);
  stick->set_Direction({0, 1});
  // Top speed 16; curve 1 at rest easing to 0.25 at ratio 1; acceleration 100 on each of the two
  // rear wheels; mass 100.
  struct Case {
    float speed, curve;
  } cases[] = {{0.f, 1.f}, {8.f, 0.625f}, {16.f, 0.25f}, {17.f, 0.25f}, {40.f, 0.25f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    body->set_position(kPivotsAtPointTwo);
    body->set_rotation(Quaternion::identity());
    Vector3 after = StepFrom({0, 0, c.speed});
    EXPECT_NEAR(after.z - c.speed, 2.f * 100.f * c.curve / 100.f * 0.02f, 1e-4f);
  }
  EXPECT_EQ(stick->gear(), 1);
  // Reverse drives backwards, and the ratio reads the speed along the axis either way.
  stick->set_gear(-1);
  stick->set_Direction({0, -1});
  body->set_position(kPivotsAtPointTwo);
  Vector3 after = StepFrom({0, 0, -40});
  EXPECT_NEAR(after.z + 40.f, -2.f * 25.f / 100.f * 0.02f, 1e-4f);
}

TEST_F(WheelTest, MirroredVisualsSpinTheOtherWay) {
  EXPECT_EQ(Wheel(car, "FL")->rotateDirection, -1);  // mounted turned round
  EXPECT_EQ(Wheel(car, "FR")->rotateDirection, 1);
  car->set_VehicleBreak(false);
  stick->set_Direction({0, 1});
  StepFrom({0, 0, 5});
  // Both tyres roll forwards: the mirrored visual turns backwards about its own axis.
  float left = Wheel(car, "RL")->wheelVisual->transform().localEulerAngles().x;
  float right = Wheel(car, "RR")->wheelVisual->transform().localEulerAngles().x;
  EXPECT_GT(Mathf::DeltaAngle(0.f, right), 1.f);
  EXPECT_LT(Mathf::DeltaAngle(0.f, left), -1.f);
}

TEST_F(WheelTest, ChangeSwapsTheModelAndRetunesTheWheel) {
  auto Model = [](VehicleWheel* w) -> std::string {
    std::string meshes;
    for (Transform* child : w->wheelVisual->transform().children())
      if (child->gameObject().activeSelf()) meshes += child->gameObject().GetComponent<MeshFilter>()->mesh + " ";
    return meshes;
  };
  // The template's own tyre made way for the default item's model.
  EXPECT_EQ(Model(Wheel(car, "FL")), "Cylinder ");
  car->ChangeWheels(Resources::Load<VehicleItemDefinitionBase>("items/WheelKnobby"));
  for (const char* name : kWheels) EXPECT_EQ(Model(Wheel(car, name)), "Cube ") << name;
  EXPECT_FLOAT_EQ(Wheel(car, "FR")->tireGripFactor, 1.2f);
  EXPECT_FLOAT_EQ(Wheel(car, "RR")->tireGripFactor, 0.6f);
  Steps(1);
  EXPECT_EQ(Wheel(car, "RR")->wheelVisual->transform().childCount(), 1);  // the old ones went
}

TEST_F(WheelTest, TheTrailEmitsOnlyWhileGroundedAndAirborneWheelsSpinWithTheStick) {
  VehicleWheel* rl = Wheel(car, "RL");
  ASSERT_TRUE(rl->trail);
  EXPECT_TRUE(rl->trail->emitting);
  car->set_VehicleBreak(false);
  stick->set_Direction({0, 1});
  body->set_position({0, 5, 0});
  float before = rl->wheelVisual->transform().localEulerAngles().x;
  Steps(1);
  EXPECT_FALSE(rl->IsGrounded());
  EXPECT_FALSE(rl->trail->emitting);
  EXPECT_FALSE(car->isGrounded);
  // In the air a wheel spins by the stick: 1 × 100 / 3.14 degrees a step, backwards on the mirrored side.
  float turned = Mathf::DeltaAngle(before, rl->wheelVisual->transform().localEulerAngles().x);
  EXPECT_NEAR(turned, -100.f / 3.14f, 0.1f);
}

}  // namespace
}  // namespace ih
