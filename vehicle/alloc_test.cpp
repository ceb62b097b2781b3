// The driving step allocates nothing once warm: every vehicle runs it every physics step.
#include <gtest/gtest.h>

#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/testing/AllocCounter.h"
#include "vehicle/JoystickBase.h"
#include "vehicle/Vehicle.h"
#include "vehicle/testing/VehicleTest.h"

namespace ih {
namespace {

TEST_F(VehicleTest, DrivingStepsAllocateNothing) {
  Physics::set_gravity({0, -9.81f, 0});
  Ground();
  JoystickBase* sticks[3];
  Vehicle* cars[3];
  for (int i = 0; i < 3; ++i) {
    sticks[i] = MakeStick();
    sticks[i]->set_HasReverseGear(true);
    cars[i] = MakeRacer({float(i) * 60.f - 60.f, 0.f, 0.f}, sticks[i]);  // far apart: no new contact pairs
    cars[i]->set_VehicleBreak(i == 2);
  }
  // Forward with turbo on and off, a turn, reverse, and a car held by its brake: every branch of the
  // step. (Pressing and letting go of the stick, which switch the brake markers, are touches, not steps.)
  auto Drive = [&](int step) {
    float t = float(step) * 0.02f;
    sticks[0]->set_Direction({std::sin(t), std::cos(t)});
    sticks[0]->turbo = (step / 50) % 2 ? 1.f : 0.f;
    sticks[1]->set_Direction({0.3f, -0.9f});
    if (step % 100 == 0) sticks[1]->set_gear(0);
    sticks[2]->set_Direction({1, 0});
  };
  for (int i = 0; i < 400; ++i) {
    Drive(i);
    Steps(1);
  }
  testing::AllocationScope scope;
  for (int i = 400; i < 800; ++i) {
    Drive(i);
    Steps(1);
  }
  EXPECT_EQ(scope.count(), 0u);
  EXPECT_EQ(sticks[1]->gear(), -1) << "the reverse branch ran";
  EXPECT_GT(cars[0]->rBody->velocity().magnitude(), 1.f);
}

}  // namespace
}  // namespace ih
