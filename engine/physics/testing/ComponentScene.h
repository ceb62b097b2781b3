/*
 * Gives component tests a World to tick and short builders for objects, colliders and ground. A
 * test builds objects, calls Steps to advance the world in fixed ticks, then checks what a
 * ContactRecorder on one of them wrote down.
 */
#pragma once
// A live world with physics, and helpers that build scene objects with bodies and colliders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"

namespace ih {

// Writes down the contact callbacks it gets, one letter per kind: E(nter), S(tay), X (exit), C(ollision).
class ContactRecorder : public Behaviour {
 public:
  struct Entry {
    char kind;
    std::string other;  // name of the other collider's object
  };
  void OnTriggerEnter(Collider& c) override { Add('E', c); }
  void OnTriggerStay(Collider& c) override { Add('S', c); }
  void OnTriggerExit(Collider& c) override { Add('X', c); }
  void OnCollisionEnter(Collision& c) override {
    // Keeps a copy, so a test can inspect the contact after the callback has returned.
    collisions.push_back(c);
    entries.push_back({'C', c.collider->gameObject().name()});
  }
  int Count(char kind) const {
    int n = 0;
    for (const Entry& e : entries) n += e.kind == kind;
    return n;
  }

  std::vector<Entry> entries;
  std::vector<Collision> collisions;

 private:
  void Add(char kind, Collider& c) { entries.push_back({kind, c.gameObject().name()}); }
};

class ComponentScene : public ::testing::Test {
 public:
  static constexpr float kStep = 0.02f;

  ComponentScene() { Log::SetConsole(false); }

  // Dereferences the current system, so it must exist by the time this is called.
  PhysicsSystem& system() { return *PhysicsSystem::Current(); }

  GameObject* Object(const std::string& name, Vector3 position, GameObject* parent = nullptr) {
    auto* go = new GameObject(name);
    // Parent first, position second: set_position then places the child where the test asked,
    // whatever the parent's own position.
    if (parent) go->transform().SetParent(&parent->transform(), false);
    go->transform().set_position(position);
    return go;
  }
  template <typename C>
  C* With(GameObject* go) {
    return go->AddComponent<C>();
  }
  BoxCollider* Box(GameObject* go, Vector3 size, Vector3 center = {}, bool trigger = false) {
    auto* b = go->AddComponent<BoxCollider>();
    b->size = size;
    b->center = center;
    b->isTrigger = trigger;
    return b;
  }
  SphereCollider* Ball(GameObject* go, float radius, bool trigger = false) {
    auto* s = go->AddComponent<SphereCollider>();
    s->radius = radius;
    s->isTrigger = trigger;
    return s;
  }
  // Static slab whose top face is y = 0.
  GameObject* Ground(int layer = 0) {
    // The box is 1 high and centred on the object, so a centre at y = -0.5 makes it span -1 to 0.
    GameObject* g = Object("Ground", {0, -0.5f, 0});
    g->set_layer(layer);
    Box(g, {100, 1, 100});
    return g;
  }
  void Steps(int n) {
    // Steps(50) ticks 50 × 0.02 = 1 second.
    for (int i = 0; i < n; ++i) World::Current().Tick(kStep);
  }

  // Declared before world, so it is built first and destroyed last and also spans the world's
  // construction and teardown.
  LogCapture log;
  World world;
};

}  // namespace ih
