// Walking figures with stacks allocate nothing once warm: thirty workers on their way to fetch with ten
// breads each, the shelves asking for more and the managers looking for free workers meanwhile, and ten
// customers walking to their places in a line.
#include <gtest/gtest.h>

#include "arcade/base/testing/ArcadeTest.h"
#include "arcade/main/testing/BusyShop.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/Resources.h"
#include "engine/testing/AllocCounter.h"

namespace ih {
namespace {

class ActorsAllocTest : public ArcadeTest {};

TEST_F(ActorsAllocTest, WarmFramesOfWalkingWorkersAndCustomersAllocateNothing) {
  testing::BusyShop shop(world(), {30, 10, 10, Apple(), Bread(), Resources::Load<AnimatorController>("anim/Figure")});
  Step(5);
  shop.Start();
  StepSeconds(2);  // everyone under way, stacks landed
  ASSERT_EQ(shop.Products(), 300);
  testing::AllocationScope scope;
  StepSeconds(6);
  EXPECT_EQ(scope.count(), 0u);
  EXPECT_GE(shop.Moving(), 36) << "the frames measured were walking ones";
  EXPECT_EQ(shop.manager().demandJobsPool.size(), 0u) << "no worker was free to take the shelves' requests";
  EXPECT_EQ(shop.queue().actors.size(), 10u);
}

}  // namespace
}  // namespace ih
