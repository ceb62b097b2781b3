// The crowd steps on the step worker while the main thread steps physics. A busy scene must come out
// bit for bit the same on one thread and on two: boxes tumbling and shoved by a kinematic pusher, agents
// chasing targets game code moves every step (some hand-moved now and then), a carving obstacle that
// comes and goes, contacts and triggers heard by game code.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavSystem.h"
#include "engine/nav/testing/NavTestLevel.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"

namespace ih {
namespace {

// Game code in the fixed step: reads where the bodies went and steers the agents by it.
class Director : public Behaviour {
 public:
  void FixedUpdate() override {
    if (!pusher) return;
    ++step;
    const float t = float(step) * 0.02f;
    pusher->MovePosition({std::cos(t) * 6.f, 0.6f, std::sin(t) * 6.f});
    for (size_t i = 0; i < agents.size(); ++i) {
      const Vector3 box = boxes[i % boxes.size()]->position();
      agents[i]->SetDestination({box.x + float(i % 3), 0.f, box.z - float(i % 5)});
    }
    if (step % 97 == 0) agents[step % agents.size()]->transform().set_position({-15.f, 0.f, float(step % 30) - 15.f});
    if (step % 120 == 0) crate->carving = !crate->carving;
  }
  void OnCollisionEnter(Collision& c) override { contacts += c.relativeVelocity.magnitude(); }

  int step = 0;
  Rigidbody* pusher = nullptr;
  NavMeshObstacle* crate = nullptr;
  std::vector<NavMeshAgent*> agents;
  std::vector<Rigidbody*> boxes;
  double contacts = 0;
};

struct Outcome {
  std::vector<Vector3> positions;
  std::vector<Quaternion> rotations;
  double contacts = 0;
};

Outcome RunScene(int threads) {
  World world;
  world.SetStepThreads(threads);
  NavSystem* nav = world.GetSystem<NavSystem>();
  EXPECT_TRUE(nav->Build(navtest::Floor().Input(), navtest::Settings()));
  auto* ground = new GameObject("Ground");
  ground->transform().set_position({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->size = {40, 1, 40};

  auto* director = (new GameObject("Director"))->AddComponent<Director>();
  auto* pusher = new GameObject("Pusher");
  director->pusher = pusher->AddComponent<Rigidbody>();
  director->pusher->isKinematic = true;
  pusher->AddComponent<BoxCollider>()->size = {2, 1.2f, 2};
  pusher->AddComponent<Director>();  // hears the pusher's contacts; its own FixedUpdate is idle without a pusher
  for (int i = 0; i < 40; ++i) {
    auto* box = new GameObject("Box");
    box->transform().SetPositionAndRotation({float(i % 8) * 1.3f - 5.f, 0.6f + float(i / 8) * 1.2f, float(i % 5) - 2.f},
                                            Quaternion::Euler(float(i) * 7.f, float(i) * 13.f, 0.f));
    box->AddComponent<BoxCollider>();
    director->boxes.push_back(box->AddComponent<Rigidbody>());
  }
  for (int i = 0; i < 60; ++i) {
    auto* g = new GameObject("Agent");
    g->transform().set_position({-18.f + float(i % 10) * 1.5f, 0, -15.f + float(i / 10) * 2.5f});
    NavMeshAgent* a = g->AddComponent<NavMeshAgent>();
    a->obstacleAvoidanceType = i % 2 ? ObstacleAvoidanceType::HighQualityObstacleAvoidance
                                     : ObstacleAvoidanceType::LowQualityObstacleAvoidance;
    director->agents.push_back(a);
  }
  auto* crate = new GameObject("Crate");
  crate->transform().set_position({8, 1, 8});
  director->crate = crate->AddComponent<NavMeshObstacle>();
  director->crate->size = {3, 2, 3};
  director->crate->carving = true;

  for (int i = 0; i < 400; ++i) world.Tick(i % 3 ? 1.f / 60.f : 0.03f);

  Outcome out;
  for (Rigidbody* b : director->boxes) {
    out.positions.push_back(b->transform().position());
    out.rotations.push_back(b->transform().rotation());
  }
  for (NavMeshAgent* a : director->agents) {
    out.positions.push_back(a->transform().position());
    out.rotations.push_back(a->transform().rotation());
    out.positions.push_back(a->velocity());
  }
  out.contacts = director->contacts + pusher->GetComponent<Director>()->contacts;
  return out;
}

TEST(NavStepThreads, OneThreadAndTwoGiveTheSameSceneBitForBit) {
  Log::SetConsole(false);
  const Outcome one = RunScene(1);
  const Outcome two = RunScene(2);
  Log::SetConsole(true);
  ASSERT_EQ(one.positions.size(), two.positions.size());
  int moved = 0;
  for (size_t i = 0; i < one.positions.size(); ++i) {
    // Bit for bit: not a tolerance, the same arithmetic in the same order.
    EXPECT_EQ(std::memcmp(&one.positions[i], &two.positions[i], sizeof(Vector3)), 0)
        << i << ": " << one.positions[i] << " vs " << two.positions[i];
    moved += one.positions[i].sqrMagnitude() > 0.f;
  }
  for (size_t i = 0; i < one.rotations.size(); ++i)
    EXPECT_EQ(std::memcmp(&one.rotations[i], &two.rotations[i], sizeof(Quaternion)), 0) << i;
  EXPECT_EQ(one.contacts, two.contacts);
  EXPECT_GT(one.contacts, 0.0);  // the pusher did shove boxes
  EXPECT_GT(moved, 100);
}

}  // namespace
}  // namespace ih
