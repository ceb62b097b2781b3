/*
 * Loads navigation components from JSON text and checks both their runtime behaviour and the
 * errors for unknown enum names. The first test turns three templates into live objects, lets the
 * obstacle carve the ground, then sends the agent across it. Carving has to settle before the mesh
 * is sampled, or the hole may not be there yet. The second test looks only at the error the loader
 * throws.
 */
#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/testing/NavSceneFixture.h"
#include "engine/reflect/Instantiate.h"

namespace ih {
namespace {

// The navigation components as designers write them: a level whose ground collider is a surface, and
// proxy templates for an agent and a carving obstacle.
constexpr const char* kLevel = R"({"name": "Level",
  "components": [{"type": "NavMeshSurface", "useGeometry": "PhysicsColliders", "collectObjects": "Children",
                  "agentRadius": 0.5, "maxSlope": 40, "stepHeight": 0.3}],
  "children": [{"name": "Ground", "transform": {"position": [0, -0.5, 0]},
                "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]}]})";
constexpr const char* kAgent = R"({"name": "RefNavAgent",
  "components": [{"type": "NavMeshAgent", "speed": 6, "acceleration": 40, "angularSpeed": 360, "radius": 0.8,
                  "stoppingDistance": 1, "obstacleAvoidanceType": "NoObstacleAvoidance", "baseOffset": 0}]})";
constexpr const char* kObstacle = R"({"name": "RefNavObstacle",
  "components": [{"type": "NavMeshObstacle", "shape": "Capsule", "radius": 1, "height": 2,
                  "carveOnlyStationary": false}]})";

class NavAssetsTest : public navtest::NavSceneTest {
 protected:
  // The cast gives null when the asset is not a GameObject, so callers check the result before
  // using it.
  GameObject* Load(const char* path, const char* text) {
    return dynamic_cast<GameObject*>(AssetStore::Current().LoadFromText(path, text, std::string(path) + ".json"));
  }
};

TEST_F(NavAssetsTest, ProxyTemplatesFromDataWalkAndCarve) {
  GameObject* level = Load("templates/Level", kLevel);
  GameObject* agentTemplate = Load("templates/RefNavAgent", kAgent);
  GameObject* obstacleTemplate = Load("templates/RefNavObstacle", kObstacle);
  ASSERT_TRUE(level && agentTemplate && obstacleTemplate);
  ASSERT_NE(level->GetComponent<NavMeshSurface>(), nullptr);
  EXPECT_EQ(level->GetComponent<NavMeshSurface>()->useGeometry, NavMeshCollectGeometry::PhysicsColliders);

  Instantiate(*level);
  GameObject* obstacle = Instantiate(*obstacleTemplate, {0, 1, 0}, Quaternion::identity());
  // The template does not set carving, so it is switched on here, before the first Step.
  obstacle->GetComponent<NavMeshObstacle>()->carving = true;
  NavMeshAgent* a = Instantiate(*agentTemplate, {-10, 0, 0}, Quaternion::identity())->GetComponent<NavMeshAgent>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->obstacleAvoidanceType, ObstacleAvoidanceType::NoObstacleAvoidance);
  Step();
  ASSERT_TRUE(a->isOnNavMesh());
  ASSERT_TRUE(StepUntil([&] { return nav->navWorld().CarvingUpToDate(); }, 50));
  NavMeshHit hit;
  // The hole reaches the obstacle radius 1 plus the surface's agentRadius 0.5, so about x = 1.5. A
  // search from 1.2 gets to 1.4 at most and finds nothing; one from 1.8 gets back to 1.6 and finds
  // mesh.
  EXPECT_FALSE(NavMesh::SamplePosition({1.2f, 0, 0}, hit, 0.2f)) << "capsule of radius 1 carved with clearance";
  EXPECT_TRUE(NavMesh::SamplePosition({1.8f, 0, 0}, hit, 0.2f));

  ASSERT_TRUE(a->SetDestination({10, 0, 0}));
  float fastest = 0.f;
  // The condition also records the top speed each time it is evaluated. The 1.01 is the template's
  // stoppingDistance of 1 plus a little slack.
  ASSERT_TRUE(StepUntil([&] {
    fastest = std::fmax(fastest, a->velocity().magnitude());
    return !a->pathPending() && a->remainingDistance() <= 1.01f && a->velocity().magnitude() < 1e-3f;
  }));
  // At acceleration 40 the agent reaches speed 6 within 6 * 6 / (2 * 40) = 0.45 units, far less
  // than the walk.
  EXPECT_NEAR(fastest, 6.f, 0.1f);
}

TEST_F(NavAssetsTest, UnknownNamesAreErrorsWithTheirPath) {
  struct Case {
    const char* text;
    const char* pointer;
  } cases[] = {
      {R"({"name": "A", "components": [{"type": "NavMeshAgent", "obstacleAvoidanceType": "Best"}]})",
       "/components/0/obstacleAvoidanceType"},
      {R"({"name": "B", "components": [{"type": "NavMeshObstacle", "shape": "Sphere"}]})", "/components/0/shape"},
      {R"({"name": "C", "components": [{"type": "NavMeshSurface", "collectObjects": "Everything"}]})",
       "/components/0/collectObjects"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      // The counter gives each text its own asset path, so no case can be answered by an earlier
      // load.
      AssetStore::Current().LoadFromText("templates/Bad" + std::to_string(n++), c.text, "Bad.json");
      ADD_FAILURE() << "loaded";
    } catch (const AssetError& e) {
      EXPECT_EQ(e.jsonPath(), c.pointer);
    }
  }
}

}  // namespace
}  // namespace ih
