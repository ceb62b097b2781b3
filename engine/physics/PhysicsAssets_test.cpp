// Bodies, colliders and joints described in templates, and the project physics settings asset.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/assets/Resources.h"
#include "engine/core/Layers.h"
#include "engine/physics/Joint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/testing/ComponentScene.h"
#include "engine/reflect/Instantiate.h"

namespace ih {
namespace {

// Compares centre and size axis by axis within 1e-4; the streamed index tells which axis failed.
void ExpectNearBounds(const Bounds& a, const Bounds& b) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(a.center[i], b.center[i], 1e-4f) << i;
    EXPECT_NEAR(a.size[i], b.size[i], 1e-4f) << i;
  }
}

const std::filesystem::path kData = std::filesystem::path(IH_SOURCE_DIR) / "engine/physics/testdata";

// Points the assets at this folder's testdata for the life of the test, then back.
class PhysicsAssetsTest : public ::testing::Test {
 public:
  PhysicsAssetsTest() { Log::SetConsole(false); }
  ~PhysicsAssetsTest() override {
    // The world goes first, while the root still points at the test data. The root and the names
    // of layers 8 to 10 outlive a world, so they are put back for the tests that follow.
    world.reset();
    Resources::SetRoot(Resources::FindDefaultRoot());
    for (int layer : {8, 9, 10}) Layers::SetName(layer, "");
  }
  void Steps(int n) {
    // Each tick is 0.02 s, so 50 steps make one simulated second; the distances expected below
    // follow from that.
    for (int i = 0; i < n; ++i) World::Current().Tick(0.02f);
  }

  LogCapture log;
  // Members are initialized in declaration order, so this comma expression sets the root before
  // `world` is made. Moving it below `world` would build the world from the old root.
  bool rooted = (Resources::SetRoot(kData), true);
  std::unique_ptr<World> world = std::make_unique<World>();  // after the root, so it finds the settings
};

TEST_F(PhysicsAssetsTest, SettingsNameLayersAndSetTheMatrixAndGravity) {
  EXPECT_EQ(Layers::NameToLayer("TestGround"), 8);
  EXPECT_EQ(Layers::NameToLayer("TestPlayer"), 9);
  EXPECT_EQ(Layers::LayerToName(0), "Default");  // empty entries keep the names there
  // The pair is asked both ways round because the matrix has to be symmetric.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 10));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(10, 9));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(10, 10));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(9, 9));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 10));
  EXPECT_EQ(Physics::gravity(), (Vector3{0, -20, 0}));

  // A player-layer floor lets a bullet-layer ball through and holds a default one.
  auto* floor = new GameObject("Floor");
  floor->set_layer(9);
  // The floor is 1 thick and centred on the origin, so its top is at y 0.5.
  floor->AddComponent<BoxCollider>()->size = {10, 1, 10};
  GameObject* balls[2];
  for (int i = 0; i < 2; ++i) {
    balls[i] = new GameObject("Ball");
    // The balls start at x -1.5 and 1.5, both over the 10 wide floor and clear of each other.
    balls[i]->transform().set_position({float(i) * 3 - 1.5f, 2, 0});
    balls[i]->AddComponent<SphereCollider>();
    balls[i]->AddComponent<Rigidbody>();
  }
  balls[0]->set_layer(10);
  Steps(50);
  // One second at gravity 20 is a fall of about 10, from y 2 to about -8. The other ball rests
  // with its centre at 1, the floor's top plus its radius of 0.5.
  EXPECT_LT(balls[0]->transform().position().y, -5.f);
  EXPECT_NEAR(balls[1]->transform().position().y, 1.f, 0.05f);
  // Changing the matrix at run time reaches bodies already in place.
  Physics::IgnoreLayerCollision(0, 9);
  // In 0.6 s the released ball drops about 3.6, from y 1 to about -2.6. It has been resting, so
  // this also shows that the matrix change gets it moving.
  Steps(30);
  EXPECT_LT(balls[1]->transform().position().y, -1.f);
  // Leaves out the first letter to match both "Error" and "error".
  EXPECT_FALSE(log.Contains("rror"));
}

TEST_F(PhysicsAssetsTest, TemplatesDescribeBodiesCollidersAndJoints) {
  auto* model = Resources::Load<GameObject>("templates/Flail");
  ASSERT_NE(model, nullptr);
  GameObject* flail = Instantiate(*model, {0, 5, 0}, Quaternion::identity());
  auto* handle = flail->GetComponent<Rigidbody>();
  GameObject* link = &flail->transform().Find("Link")->gameObject();
  GameObject* ball = &flail->transform().Find("Link/Ball")->gameObject();
  auto* linkBody = link->GetComponent<Rigidbody>();
  auto* ballBody = ball->GetComponent<Rigidbody>();
  ASSERT_TRUE(handle && linkBody && ballBody);
  EXPECT_TRUE(handle->isKinematic);
  EXPECT_EQ(handle->interpolation, RigidbodyInterpolation::Interpolate);
  EXPECT_EQ(linkBody->constraints, RigidbodyConstraints::FreezeRotationY);
  EXPECT_FLOAT_EQ(linkBody->mass, 0.5f);
  EXPECT_FLOAT_EQ(ballBody->drag, 0.1f);
  auto* capsule = link->GetComponent<CapsuleCollider>();
  EXPECT_FLOAT_EQ(capsule->height, 1.2f);
  auto* linkJoint = link->GetComponent<CharacterJoint>();
  auto* ballJoint = ball->GetComponent<CharacterJoint>();
  EXPECT_EQ(linkJoint->connectedBody(), handle);  // references point into the copy
  EXPECT_EQ(ballJoint->connectedBody(), linkBody);
  EXPECT_FLOAT_EQ(linkJoint->breakForce, 5000);
  EXPECT_FLOAT_EQ(linkJoint->swing1Limit, 30);
  auto* spikes = flail->transform().Find("Link/Ball/Spikes")->gameObject().GetComponent<MeshCollider>();
  EXPECT_TRUE(spikes->isTrigger);
  // The spikes sit on a child of the ball, and their collider belongs to the ball's body.
  EXPECT_EQ(spikes->attachedRigidbody(), ballBody);
  EXPECT_NEAR(spikes->bounds().size.x, 1.2f, 1e-4f);

  // The nested bodies hang from the handle and swing after it as it moves.
  Steps(50);
  // The handle is kinematic and stays at y 5, so the ball hangs 2 below it.
  EXPECT_NEAR(ball->transform().position().y, 3.f, 0.1f);
  for (int i = 0; i < 50; ++i) {
    // Fifty moves of 0.04 carry the handle 2 units along x in one second.
    handle->MovePosition(handle->position() + Vector3{0.04f, 0, 0});
    Steps(1);
  }
  Steps(100);
  EXPECT_GT(ball->transform().position().x, 1.f);
  // The chain hangs 2 long, so the upper bound allows 0.05 of stretch in the joints and the lower
  // one rules out a folded chain.
  float reach = Vector3::Distance(ball->transform().position(), flail->transform().position());
  EXPECT_GT(reach, 1.5f);
  EXPECT_LT(reach, 2.05f);
  // Let go, as a broken-off wrecking ball is.
  linkJoint->set_connectedBody(nullptr);
  // At the project's gravity of 20, 0.8 s is a fall of about 6.4, from about y 3 to -3.4. The ball
  // must still be 1 from the link, since only the upper joint was let go.
  Steps(40);
  EXPECT_LT(ball->transform().position().y, -2.f);
  EXPECT_NEAR(Vector3::Distance(ball->transform().position(), link->transform().position()), 1.f, 0.1f);
  EXPECT_FALSE(log.Contains("rror"));
}

TEST_F(PhysicsAssetsTest, MeshColliderFindsMeshesUnderTheAssetsFolder) {
  auto* ramp = new GameObject("Ramp");
  auto* mesh = ramp->AddComponent<MeshCollider>();
  mesh->meshName = "meshes/Wedge";
  // Bounds are asked for before the first step, so they have to come from the fields alone. They
  // span x -2 to 0 and y and z 0 to 1.
  ExpectNearBounds(mesh->bounds(), Bounds({-1, 0.5f, 0.5f}, {2, 1, 1}));
  Steps(1);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({-1.5f, 5, 0.5f}, {0, -1, 0}, hit, 10));  // halfway up the slope
  EXPECT_EQ(hit.collider, mesh);
  // A hit at 0.75 rather than at 1, the top of the bounds, shows that the ray met the slope and
  // not a box around the mesh.
  EXPECT_NEAR(hit.point.y, 0.75f, 2e-3f);

  auto* broken = new GameObject("Broken");
  auto* missing = broken->AddComponent<MeshCollider>();
  missing->meshName = "meshes/Nowhere";
  Steps(3);
  int reports = 0;
  for (const LogEntry& e : log.entries())
    reports += e.message.find("MeshCollider on 'Broken': mesh 'meshes/Nowhere'") != std::string::npos;
  EXPECT_EQ(reports, 1);  // once, not once a step
  // Without a mesh there is no hull to build, so the collider stays out of the simulation.
  EXPECT_FALSE(missing->handle().valid());
  missing->meshName = "meshes/Wedge";  // fixing the field brings it in
  Steps(1);
  EXPECT_TRUE(missing->handle().valid());
}

TEST_F(PhysicsAssetsTest, ConstraintsReadAsNameListOrNumber) {
  using RC = RigidbodyConstraints;
  struct Case {
    const char* json;
    RC expected;
    const char* error;  // null when it loads
  };
  // The number form is a bit mask: 48 loads as the X and Y rotation flags, while 1 is refused for
  // bits outside the enum. In the mixed list the error path ends in 1, the zero-based place of the
  // bad entry.
  const Case cases[] = {
      {"\"FreezeAll\"", RC::FreezeAll, nullptr},
      {"[\"FreezePositionY\", \"FreezeRotationZ\"]", RC::FreezePositionY | RC::FreezeRotationZ, nullptr},
      {"[]", RC::None, nullptr},
      {"48", RC::FreezeRotationX | RC::FreezeRotationY, nullptr},
      {"\"Sideways\"", RC::None, "'Sideways' is not a RigidbodyConstraints (one of None, FreezePositionX"},
      {"[\"FreezeAll\", 3]", RC::None, "/components/0/constraints/1: expected a name of RigidbodyConstraints"},
      {"1", RC::None, "has bits that are no constraint"},
      {"true", RC::None, "expected a name, a list of names or a number"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::string text = std::string("{\"components\": [{\"type\": \"Rigidbody\", \"constraints\": ") + c.json + "}]}";
    // Gives each case its own asset path, inline/body0, inline/body1 and so on, so that the cases
    // stay apart in the store.
    std::string path = "inline/body" + std::to_string(n++);
    try {
      auto* go = dynamic_cast<GameObject*>(AssetStore::Current().LoadFromText(path, text, path + ".json"));
      // Getting here means the text loaded, which is wrong for a case that names an error; the
      // catch below checks the reverse.
      ASSERT_EQ(c.error, nullptr);
      ASSERT_NE(go, nullptr);
      EXPECT_EQ(go->GetComponent<Rigidbody>()->constraints, c.expected);
    } catch (const AssetError& e) {
      ASSERT_NE(c.error, nullptr) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace ih
