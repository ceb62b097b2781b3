/*
 * Runs nav components in a real world that the test ticks by hand. Each test gets its own `world`,
 * and SetUp takes `nav` from it before the test body starts. The Make helpers place agents and
 * obstacles as scene objects, then Step or StepUntil advances time so that they can act.
 */
#pragma once
// A world with its navigation system, for tests that go through the components.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavSystem.h"

namespace ih::navtest {

class NavSceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetConsole(false);
    nav = world.GetSystem<NavSystem>();
    // A fatal failure here makes gtest skip the test body, so tests may use `nav` without a null
    // check; TearDown still runs.
    ASSERT_NE(nav, nullptr);
  }
  void TearDown() override { Log::SetConsole(true); }

  // One fixed step per tick.
  void Step(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) world.Tick(0.02f);
  }
  bool StepUntil(const std::function<bool()>& done, int maxTicks = 2000) {
    for (int i = 0; i < maxTicks; ++i) {
      if (done()) return true;
      Step();
    }
    // The loop checks before each tick, so this last check is the one that sees the effect of the
    // final tick.
    return done();
  }

  GameObject* MakeObject(const char* name, Vector3 at, Transform* parent = nullptr) {
    auto* g = new GameObject(name);
    if (parent) g->transform().SetParent(parent, false);
    g->transform().set_position(at);
    return g;
  }
  NavMeshAgent* MakeAgent(Vector3 at, Transform* parent = nullptr) {
    return MakeObject("Agent", at, parent)->AddComponent<NavMeshAgent>();
  }
  // A carving box obstacle of `size` standing on the floor at `at`.
  NavMeshObstacle* MakeCarvingBox(Vector3 at, Vector3 size, float yaw = 0.f) {
    // Raised by half its height: a size.y of 2 puts the object's origin 1 above `at`.
    GameObject* g = MakeObject("Obstacle", at + Vector3(0, size.y / 2, 0));
    g->transform().set_eulerAngles({0, yaw, 0});
    auto* o = g->AddComponent<NavMeshObstacle>();
    o->size = size;
    o->carving = true;
    return o;
  }
  // Needs the agent both near and almost still, so one that passes through the point at speed has
  // not arrived.
  bool Arrived(const NavMeshAgent& a, Vector3 at, float tolerance = 0.3f) const {
    return Vector3::Distance(a.transform().position(), at) < tolerance && a.velocity().magnitude() < 0.2f;
  }

  World world;
  NavSystem* nav = nullptr;
};

}  // namespace ih::navtest
