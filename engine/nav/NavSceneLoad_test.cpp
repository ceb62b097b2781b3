// A scene's navigation mesh is built in the background from the moment the scene has loaded, and
// whatever needs it first waits for it: a level plays the same as if it had been built in its first frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/Collider.h"

namespace ih {
namespace {

// Sends its agent across the level from Start, and notes whether the mesh was there by then.
class Walker : public Behaviour {
 public:
  void Start() override { sent = GetComponent<NavMeshAgent>()->SetDestination({12, 0, 0}); }
  bool sent = false;
};

// The level: a surface over a 40 x 40 ground box, a carving crate, and agents waiting at one side.
void BuildLevel(int agents) {
  auto* level = new GameObject("Level");
  level->AddComponent<NavMeshSurface>()->useGeometry = NavMeshCollectGeometry::PhysicsColliders;
  auto* ground = new GameObject("Ground");
  ground->transform().SetParent(&level->transform(), false);
  ground->transform().set_position({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>()->size = {40, 1, 40};
  auto* crate = new GameObject("Crate");
  crate->transform().set_position({0, 1, 0});
  auto* obstacle = crate->AddComponent<NavMeshObstacle>();
  obstacle->size = {2, 2, 10};
  obstacle->carving = true;
  for (int i = 0; i < agents; ++i) {
    auto* g = new GameObject("Agent");
    g->transform().set_position({-12.f, 0.f, float(i) * 1.5f - 6.f});
    g->AddComponent<NavMeshAgent>();
    g->AddComponent<Walker>();
  }
}

struct LevelWorld {
  explicit LevelWorld(bool hold) {
    world.SetHoldWhileLoading(hold);
    world.SetSceneBuilder([](World&, const std::string& name) {
      if (name != "Level") return name == "Empty";
      BuildLevel(8);
      return true;
    });
    nav = world.GetSystem<NavSystem>();
  }
  std::vector<Vector3> Positions() {
    std::vector<Vector3> out;
    for (NavMeshAgent* a : world.FindObjectsOfType<NavMeshAgent>()) out.push_back(a->transform().position());
    return out;
  }
  World world;
  NavSystem* nav = nullptr;
};

class NavSceneLoadTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetConsole(false); }
  void TearDown() override { Log::SetConsole(true); }
};

TEST_F(NavSceneLoadTest, TheBuildStartsWithTheLoadAndTheFirstFrameFindsTheMesh) {
  LevelWorld w(false);
  ASSERT_TRUE(w.world.LoadSceneNow("Level"));
  EXPECT_TRUE(w.nav->buildInBackground());  // before any frame of the level
  EXPECT_EQ(w.nav->buildCount(), 0);
  w.world.Tick(0.02f);
  EXPECT_FALSE(w.nav->buildInBackground());
  EXPECT_EQ(w.nav->buildCount(), 1);
  for (Walker* walker : w.world.FindObjectsOfType<Walker>()) {
    EXPECT_TRUE(walker->sent);
    EXPECT_TRUE(walker->GetComponent<NavMeshAgent>()->isOnNavMesh());
  }
  for (NavMeshObstacle* o : w.world.FindObjectsOfType<NavMeshObstacle>()) EXPECT_TRUE(o->isCarved());
  // A query made while it is under way waits for it.
  ASSERT_TRUE(w.world.LoadSceneNow("Level"));
  ASSERT_TRUE(w.nav->buildInBackground());
  EXPECT_TRUE(w.nav->HasMesh());
  EXPECT_FALSE(w.nav->buildInBackground());
}

// Plays the level for `frames` frames that ran; returns where the agents ended up.
std::vector<Vector3> Play(bool hold, int frames, int& held) {
  LevelWorld w(hold);
  EXPECT_TRUE(w.world.LoadSceneNow("Level"));
  while (frames > 0) {
    w.world.Tick(1.f / 60.f);
    if (w.world.lastTickHeld()) {
      ++held;
      EXPECT_EQ(Time::frameCount(), 0u);  // nothing ran
      EXPECT_EQ(w.nav->buildCount(), 0);
    } else {
      --frames;
    }
  }
  return w.Positions();
}

TEST_F(NavSceneLoadTest, HeldFramesChangeNothingTheLevelPlaysTheSame) {
  // One world waits where the mesh is first needed; the other holds its frames while the mesh is built.
  int heldWaiting = 0, heldHolding = 0;
  const std::vector<Vector3> waits = Play(false, 400, heldWaiting);
  const std::vector<Vector3> holds = Play(true, 400, heldHolding);
  EXPECT_EQ(heldWaiting, 0);
  ASSERT_EQ(waits.size(), 8u);
  ASSERT_EQ(holds.size(), waits.size());
  for (size_t i = 0; i < waits.size(); ++i) {
    EXPECT_EQ(waits[i], holds[i]) << i;
    EXPECT_GT(waits[i].x, 0.f) << i;  // walked past the crate
  }
}

TEST_F(NavSceneLoadTest, AnotherSceneLoadedMidBuildDropsIt) {
  LevelWorld w(true);
  ASSERT_TRUE(w.world.LoadSceneNow("Level"));
  ASSERT_TRUE(w.world.LoadSceneNow("Empty"));  // the level's objects went; so does its build
  EXPECT_FALSE(w.nav->buildInBackground());
  w.world.Tick(0.02f);
  EXPECT_FALSE(w.world.lastTickHeld());
  EXPECT_FALSE(w.nav->HasMesh());
  ASSERT_TRUE(w.world.LoadSceneNow("Level"));
  EXPECT_TRUE(w.nav->HasMesh());
}

}  // namespace
}  // namespace ih
