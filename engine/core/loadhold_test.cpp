// Frames held while a system finishes loading in the background: they show the scene and run nothing,
// so a run is the same however many of them there were.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace ih {
namespace {

class SlowLoader : public WorldSystem {
 public:
  bool StillLoading(double waitSeconds) override {
    lastWait = waitSeconds;
    return loadingFor > 0 && loadingFor-- > 0;
  }
  void OnRender() override { ++renders; }
  void OnFixedStepSync() override { ++fixedSteps; }
  int loadingFor = 0;  // calls still answered "loading"
  double lastWait = -1;
  int renders = 0;
  int fixedSteps = 0;
};

class Counter : public Behaviour {
 public:
  void Start() override { ++starts; }
  void Update() override { ++updates; }
  int starts = 0, updates = 0;
};

TEST(LoadingHold, AHeldFrameShowsTheSceneAndRunsNothingElse) {
  World world;
  world.SetHoldWhileLoading(true);
  auto* loader = world.AddSystem(std::make_unique<SlowLoader>(), 10);
  auto* counter = (new GameObject("Counter"))->AddComponent<Counter>();
  int posted = 0;
  world.PostToMainThread([&] { ++posted; });
  loader->loadingFor = 3;
  for (int i = 0; i < 3; ++i) {
    world.Tick(0.05f);
    EXPECT_TRUE(world.lastTickHeld());
  }
  EXPECT_EQ(loader->lastWait, World::kLoadingWaitSeconds);  // waits a little before giving up on a frame
  EXPECT_EQ(loader->renders, 3);
  EXPECT_EQ(Time::frameCount(), 0u);
  EXPECT_EQ(Time::time(), 0.f);
  EXPECT_EQ(Time::unscaledTime(), 0.f);
  EXPECT_EQ(loader->fixedSteps, 0);
  EXPECT_EQ(counter->starts + counter->updates, 0);
  EXPECT_EQ(posted, 0);

  // Loaded: the next frame is the first, as if the held ones had never been.
  world.Tick(0.05f);
  EXPECT_FALSE(world.lastTickHeld());
  EXPECT_EQ(Time::frameCount(), 1u);
  EXPECT_FLOAT_EQ(Time::time(), 0.05f);
  EXPECT_EQ(loader->fixedSteps, 2);
  EXPECT_EQ(counter->starts, 1);
  EXPECT_EQ(counter->updates, 1);
  EXPECT_EQ(posted, 1);
  EXPECT_EQ(loader->renders, 4);
}

TEST(LoadingHold, WithoutTheHoldFramesRunWhileASystemLoads) {
  World world;
  auto* loader = world.AddSystem(std::make_unique<SlowLoader>(), 10);
  loader->loadingFor = 5;
  world.Tick(0.05f);
  EXPECT_FALSE(world.lastTickHeld());
  EXPECT_EQ(Time::frameCount(), 1u);
  EXPECT_EQ(loader->lastWait, -1);  // not even asked
}

}  // namespace
}  // namespace ih
