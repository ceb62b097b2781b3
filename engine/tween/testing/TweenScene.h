#pragma once
// A world with one object to tween, stepped in tenths of a second so times read plainly.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"

namespace ih::testing {

class TweenScene : public ::testing::Test {
 protected:
  static constexpr float kStep = 0.1f;

  TweenScene() { Log::SetConsole(false); }

  // Ticks whole 0.1 s frames.
  void Run(int frames, float step = kStep) {
    for (int i = 0; i < frames; ++i) world.Tick(step);
  }
  TweenSystem& tweens() { return *world.GetSystem<TweenSystem>(); }

  World world;
  GameObject* go = new GameObject("tweened");
  Transform* tf = &go->transform();
  float value = 0.f;
  // A float tween on `value`, with `go` as target.
  Tween ValueTo(float to, float seconds) {
    return Tweens::To(go, [this] { return value; }, [this](float v) { value = v; }, to, seconds);
  }
};

}  // namespace ih::testing
