// A warm town frame allocates nothing: figures walking on the navigation mesh with settled stacks, the
// player walking with a leaning stack, labels over a stocked shelf.
#include <gtest/gtest.h>

#include "arcade/base/ActorBase.h"
#include "arcade/base/testing/ArcadeTest.h"
#include "arcade/main/CarryProductSequencer.h"
#include "arcade/main/Player.h"
#include "arcade/main/PlayerCarryProductSequencer.h"
#include "arcade/main/ProductCapacityCanvas.h"
#include "arcade/main/ProductContainer.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/testing/AllocCounter.h"

namespace ih {
namespace {

class TownAllocTest : public ArcadeTest {};

TEST_F(TownAllocTest, WarmFramesAllocateNothing) {
  GameObject* ground = GameObject::Create("Ground");
  ground->transform().set_position({0, -0.5f, 0});
  ground->transform().set_localScale({60, 1, 60});
  ground->AddComponent<BoxCollider>();
  // The ground is one unit high and centred at y = -0.5, so its top lies at y = 0, the height of
  // the walkers' starts and destinations. The mesh is gathered from physics colliders, hence the
  // box.
  ground->AddComponent<NavMeshSurface>()->useGeometry = NavMeshCollectGeometry::PhysicsColliders;

  std::vector<NavMeshAgent*> walkers;
  for (int i = 0; i < 6; ++i) {
    GameObject* go = GameObject::Create("Walker");
    go->transform().set_position({float(i) * 3.f - 9.f, 0, -10});
    walkers.push_back(go->AddComponent<NavMeshAgent>());
    go->AddComponent<CarryProductSequencer>()->capactiy = 8;
    auto* stack = go->AddComponent<ProductContainer>();
    go->AddComponent<ActorBase>();
    // Even k gives an apple and odd k a bread, four of each, which fills the capacity of 8
    // exactly.
    for (int k = 0; k < 8; ++k) stack->Pull((k % 2 ? Bread() : Apple())->Generate(nullptr), nullptr);
  }

  GameObject* shelf = GameObject::Create("Shelf");
  shelf->AddComponent<CarryProductSequencer>()->capactiy = 4;
  GameObject* label = GameObject::Create("Label", &shelf->transform());
  auto* canvas = label->AddComponent<ProductCapacityCanvas>();
  canvas->capacityText = GameObject::Create("Count", &label->transform())->AddComponent<Text>();
  auto* stock = shelf->AddComponent<ProductContainer>();
  for (int k = 0; k < 3; ++k) stock->Pull(Apple()->Generate(nullptr), nullptr);

  auto* stick = GameObject::Create("Stick")->AddComponent<JoystickBase>();
  GameObject* body = GameObject::Create("Player");
  auto* lean = body->AddComponent<PlayerCarryProductSequencer>();
  lean->isLeaning = true;
  auto* carried = body->AddComponent<ProductContainer>();
  auto* player = body->AddComponent<Player>();
  player->joystick = stick;
  for (int k = 0; k < 5; ++k) carried->Pull(Apple()->Generate(nullptr), nullptr);

  // Round and round: the stick turns, the walkers go back and forth between two rows.
  int frame = 0;
  // One call is one frame at 60 per second. The stick goes full circle in about 377 frames. The
  // row changes every 4 s, or 240 frames, and i shifts it so that neighbours head opposite ways.
  auto Walk = [&] {
    const float t = float(frame++) / 60.f;
    stick->set_Direction({std::sin(t), std::cos(t)});
    for (size_t i = 0; i < walkers.size(); ++i)
      walkers[i]->SetDestination({float(i) * 3.f - 9.f, 0, (int(t / 4) + int(i)) % 2 ? 10.f : -10.f});
    Step();
  };
  // These 600 frames let buffers grow to their working size: they hold a whole turn of the stick
  // and two changes of row, at frames 240 and 480. Only the next 600 are counted.
  for (int i = 0; i < 600; ++i) Walk();
  testing::AllocationScope scope;
  for (int i = 0; i < 600; ++i) Walk();
  EXPECT_EQ(scope.count(), 0u);
  // The checks from here on keep the zero honest, since a scene where nothing moved would also
  // allocate nothing.
  EXPECT_GT(player->currentSpeed, 1.f) << "the lean ran";
  EXPECT_GT(walkers[0]->velocity().magnitude(), 0.5f) << "the walkers walk";
  EXPECT_TRUE(carried->products.back()->isStacked);
}

}  // namespace
}  // namespace ih
