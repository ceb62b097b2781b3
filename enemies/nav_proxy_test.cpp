/*
 * Checks the proxies that stand in for enemies and obstacles on a flat reference ground far below
 * the physical one. The first tests call NavAgentManager directly and compare proxy positions with
 * the level's ground offset V and the height R of the reference ground. The later ones put a wall
 * between an enemy and its target and step frames until the enemy stops, so proxy, obstacle and
 * body have to work together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "arcade/base/VectorExtensions.h"
#include "enemies/EnemyCharacter.h"
#include "enemies/EnemyMech.h"
#include "enemies/testing/EnemyScene.h"
#include "enemies/testing/EnemyTest.h"
#include "engine/nav/NavSystem.h"
#include "engine/reflect/Instantiate.h"

namespace ih {
namespace {

using namespace enemytest;

class NavProxyTest : public EnemyTest {
 protected:
  // The level's ground offset V, through a visual parent without a visual.
  Level* LevelAt(Vector3 v) {
    Level* level = EmptyLevel();
    level->visualParent = &Node("Map", v)->transform();
    return level;
  }
};

TEST_F(NavProxyTest, AgentsLiveInTheShiftedFrameAtTheRootsHeight) {
  const float R = -100.f;
  Nav nav = MakeNav(R, 60.f);
  LevelAt({100, 0, -50});
  Step();

  RefNavAgent* agent = NavAgentManager::GenerateAgent({110, 3, -40});
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ(agent->transform().parent(), nav.manager->agentsRoot.get());
  // V is subtracted on the plane: 110 - 100 = 10 and -40 + 50 = 10. The requested height 3 is
  // dropped for R.
  EXPECT_EQ(agent->transform().position(), Vector3(10, R, 10));
  // Position() adds V back, so x and z match the request, but the height stays R and is no use as
  // a physical height.
  EXPECT_EQ(agent->Position(), Vector3(110, R, -40));

  agent->SetDestination({100, 0, -50});
  Step();
  // The destination equals V, which is the origin of the shifted frame: 100 - 100 = 0 and -50 + 50
  // = 0.
  Vector3 d = agent->agent()->destination();
  EXPECT_NEAR(d.x, 0.f, 0.05f);
  EXPECT_NEAR(d.z, 0.f, 0.05f);
  EXPECT_NEAR(d.y, R, 0.05f) << "a point above the reference ground goes to the ground below it";

  agent->SetAgentSpeed(7.f);
  agent->SetAgentRadius(3.f);
  EXPECT_FLOAT_EQ(agent->agent()->speed, 7.f);
  EXPECT_FLOAT_EQ(agent->agent()->radius, 3.f);

  agent->Reposition({120, 7, -30});
  // Reposition shifts like GenerateAgent: 120 - 100 = 20 and -30 + 50 = 20, with the height 7
  // dropped. The ground is 60 wide, so 20 is still inside its edge at 30.
  EXPECT_EQ(agent->transform().position(), Vector3(20, R, 20));
  Step();
  EXPECT_TRUE(agent->agent()->isOnNavMesh()) << "the proxy stays on the reference mesh";
}

TEST_F(NavProxyTest, ObstaclesTakeTheRootsHeightButNoGroundOffset) {
  Nav nav = MakeNav(-100.f, 60.f);
  LevelAt({100, 0, -50});
  GameObject* rock = Node("Rock", {12, 2, -7});
  rock->transform().set_eulerAngles({0, 30, 0});
  rock->transform().set_localScale({4, 2, 3});
  RefNavObstacle* proxy = NavAgentManager::GenerateObstacle(&rock->transform());
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(proxy->transform().parent(), nav.manager->obstaclessRoot.get());
  // The height is added, not replaced as for agents: 2 - 100 = -98. x and z stay 12 and -7
  // although the level is offset by (100, 0, -50).
  Vector3 p = proxy->transform().position();
  EXPECT_NEAR(p.x, 12.f, 1e-4f);
  EXPECT_NEAR(p.y, -98.f, 1e-4f);
  EXPECT_NEAR(p.z, -7.f, 1e-4f);
  // Turn and scale must come over too, or the carved hole would not match the rock's footprint.
  EXPECT_NEAR(proxy->transform().eulerAngles().y, 30.f, 1e-3f);
  EXPECT_EQ(proxy->transform().localScale(), Vector3(4, 2, 3));
  ASSERT_TRUE(proxy->obstacle);
  EXPECT_TRUE(proxy->obstacle->carving);
}

TEST_F(NavProxyTest, TheLevelGathersItsObstacleGeneratorsAndMakesTheirProxies) {
  MakeNav(-100.f, 60.f);
  Level* level = EmptyLevel();
  GameObject* root = Node("Obstacles", {}, &level->transform());
  level->navObstaclesRoot = &root->transform();
  // The rock starts under another child of the level, so finding it under the obstacles root after
  // a frame shows that the level moved it there.
  GameObject* rock = Node("Rock", {3, 1, 4}, &Node("Scenery", {}, &level->transform())->transform());
  auto* generator = rock->AddComponent<NavObstacleGenerator>();
  Step();
  EXPECT_EQ(rock->transform().parent(), &root->transform());
  EXPECT_EQ(rock->transform().position(), Vector3(3, 1, 4));
  ASSERT_TRUE(generator->refNavObstacle);
  // The rock's height 1 plus the reference height: 1 - 100 = -99.
  EXPECT_NEAR(generator->refNavObstacle->transform().position().y, -99.f, 1e-4f);
}

TEST_F(NavProxyTest, WithoutAManagerNoProxyIsMadeAndTheErrorSaysSo) {
  EXPECT_EQ(NavAgentManager::GenerateAgent({1, 2, 3}), nullptr);
  EXPECT_TRUE(log_->Contains("NavAgentManager: no manager in the scene"));
}

// A wall between an enemy and its target, both on a physical ground; the proxies walk a reference
// ground 50 units below.
class WalkAroundTest : public NavProxyTest {
 protected:
  void SetUp() override {
    NavProxyTest::SetUp();
    MakeNav(-50.f, 80.f);
    // The box is 1 high and centred at -0.5, so its top is at y = 0, where the walkers and the
    // target stand.
    auto* ground = Node("Ground", {0, -0.5f, 0});
    ground->set_tag("Ground");
    ground->AddComponent<BoxCollider>()->size = {80, 1, 80};
    level = EmptyLevel();
    GameObject* obstacles = Node("Obstacles", {}, &level->transform());
    level->navObstaclesRoot = &obstacles->transform();
    wall = Node("Wall", {0, 1.5f, 0}, &level->transform());
    // On a unit box this spans x from -1 to 1 and z from -8 to 8, the bounds that WalkUntilItLooks
    // tests.
    wall->transform().set_localScale({2, 3, 16});
    wall->AddComponent<BoxCollider>();
    wall->AddComponent<NavObstacleGenerator>();
    target = &Manager({12, 0, 0})->transform();
  }

  // Steps until the enemy stands and looks, recording whether it ever went into the wall.
  void WalkUntilItLooks(EnemyBase* enemy, float seconds) {
    enteredWall = false;
    widest = 0.f;
    // The frame limit also ends the loop for an enemy that never arrives, so callers must assert
    // the state before they trust the records.
    for (int i = 0; i < int(seconds * 60.f) && enemy->state != EnemyState::Look; ++i) {
      Step();
      Vector3 p = enemy->transform().position();
      widest = std::max(widest, std::fabs(p.z));
      // Only the enemy's centre is tested; a body brushing the wall with its side does not count
      // as entering.
      if (std::fabs(p.x) < 1.f && std::fabs(p.z) < 8.f) enteredWall = true;
    }
  }

  template <typename T>
  T* MakeWalker(Vector3 size) {
    GameObject* t = Template("Walker");
    auto* body = t->AddComponent<Rigidbody>();
    body->constraints = RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ;
    auto* box = t->AddComponent<BoxCollider>();
    box->size = size;
    // Raising the box by half its height puts its bottom at the node's origin: a size of 2 gives a
    // centre at 1, so a walker placed at y = 0 stands on the ground.
    box->center = {0, size.y / 2.f, 0};
    t->AddComponent<Health>()->fullEnergy = 10.f;
    T* walker = t->AddComponent<T>();
    walker->attackType = EnemyAttackType::HQ;  // the manager's node is the target
    return Instantiate(*walker, {-12, 0, 0}, Quaternion::identity());
  }

  Level* level = nullptr;
  GameObject* wall = nullptr;
  Transform* target = nullptr;
  bool enteredWall = false;
  float widest = 0.f;
};

TEST_F(WalkAroundTest, ASoldierRunsAroundTheWallAndStopsAtItsDistance) {
  auto* soldier = MakeWalker<EnemyCharacter>({0.8f, 2.f, 0.8f});
  WalkUntilItLooks(soldier, 20.f);
  ASSERT_EQ(soldier->state, EnemyState::Look);
  EXPECT_FALSE(enteredWall);
  EXPECT_GT(widest, 8.f) << "it went round an end of the wall";
  EXPECT_NEAR(VectorExtensions::DistanceXZ(soldier->transform().position(), target->position()),
              soldier->stoppingDistance, 0.6f);
  ASSERT_TRUE(soldier->refNavAgent);
  EXPECT_NEAR(soldier->refNavAgent->transform().position().y, -50.f, 0.3f);
}

TEST_F(WalkAroundTest, AMechWalksAroundTheWallToASpotBesideItsTarget) {
  auto* mech = MakeWalker<EnemyMech>({2.f, 3.f, 2.f});
  WalkUntilItLooks(mech, 30.f);
  ASSERT_EQ(mech->state, EnemyState::Look);
  EXPECT_FALSE(enteredWall);
  EXPECT_GT(widest, 8.f);
  float d = VectorExtensions::DistanceXZ(mech->transform().position(), target->position());
  // The mech picks a spot beside the target, so its distance is checked as a range and not as one
  // value.
  EXPECT_LT(d, mech->startingDistance);
  EXPECT_GT(d, mech->stoppingDistance - 1.f);
  ASSERT_TRUE(mech->refNavAgent);
  // The test sets no radius on the proxy; the 3 comes from the mech and is wider than its 2 unit
  // body.
  EXPECT_FLOAT_EQ(mech->refNavAgent->agent()->radius, 3.f);
}

}  // namespace
}  // namespace ih
