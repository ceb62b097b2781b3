#pragma once
// Small scene-building fixture shared by the physics tests.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"

namespace ih {

inline constexpr float kDt = 0.02f;

// Members are public so table cases can build scenes through a fixture reference.
class PhysicsTestScene : public ::testing::Test {
 public:
  void SetUp() override { Log::SetConsole(false); }

  BodyHandle Body(Vector3 position, BodyType type = BodyType::Dynamic, int layer = 0) {
    BodyDesc d;
    d.type = type;
    d.pose.position = position;
    d.layer = layer;
    return world.CreateBody(d);
  }
  // Static slab whose top face is y = 0.
  BodyHandle Ground(int layer = 0, void* user = nullptr) {
    BodyHandle g = Body({}, BodyType::Static, layer);
    world.AddShape(g, Solid(ShapeDesc::Box({100, 1, 100}, {0, -0.5f, 0}), user));
    return g;
  }
  static ShapeDesc Solid(ShapeDesc d, void* user) {
    d.user = user;
    return d;
  }
  static ShapeDesc Trigger(ShapeDesc d, void* user) {
    d.user = user;
    d.isTrigger = true;
    return d;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) world.Step(kDt);
  }
  // A fresh world at the same address, for table cases that each need an empty scene.
  void ResetWorld() { storage_.emplace(); }

  LogCapture log;

 private:
  std::optional<PhysicsWorld> storage_{std::in_place};

 public:
  PhysicsWorld& world = *storage_;
};

}  // namespace ih
