// The components and the system over a live world: bodies, colliders, queries, poses and joints.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/Layers.h"
#include "engine/physics/Joint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/testing/ComponentScene.h"

namespace ih {
namespace {

// Compares axis by axis, so eps bounds each component and not the distance between the points. The
// checks are non-fatal, and a failure is reported at a line in this helper, which is why the table
// loops name their case with SCOPED_TRACE.
void ExpectVecNear(Vector3 a, Vector3 b, float eps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class PhysicsComponentsTest : public ComponentScene {};

TEST_F(PhysicsComponentsTest, RaycastHitsCollidersWhereTheirTransformsPutThem) {
  const int kLayer = 8;
  struct Case {
    const char* name;
    // Builders take the fixture as an argument and run inside the loop, once the case's own World
    // exists. Creating the objects while the table is initialised would put every case in the same
    // scene.
    std::function<Collider*(PhysicsComponentsTest&)> build;
    int mask;
    bool hitTriggers;
    bool hits;
    float distance;
  };
  const Case cases[] = {
      {"box front face",
       [](PhysicsComponentsTest& t) { return t.Box(t.Object("Box", {0, 0, 10}), {2, 2, 2}); },
       Physics::DefaultRaycastLayers, false, true, 9},
      {"box on a masked layer",
       [&](PhysicsComponentsTest& t) {
         GameObject* g = t.Object("Box", {0, 0, 10});
         // The case's mask is ~(1 << 8), which has every bit set except this layer's, so the box
         // lies on the ray and only the mask can hide it.
         g->set_layer(kLayer);
         return t.Box(g, {2, 2, 2});
       },
       ~(1 << kLayer), false, false, 0},
      {"box on Ignore Raycast with the default mask",
       [](PhysicsComponentsTest& t) {
         GameObject* g = t.Object("Box", {0, 0, 10});
         g->set_layer(Layers::IgnoreRaycast);
         return t.Box(g, {2, 2, 2});
       },
       Physics::DefaultRaycastLayers, false, false, 0},
      {"scaled object",
       [](PhysicsComponentsTest& t) {
         GameObject* g = t.Object("Box", {0, 0, 10});
         // A depth of 2 scaled by 2 gives 4, so the near face is at 10 - 2 = 8.
         g->transform().set_localScale({1, 1, 2});
         return t.Box(g, {2, 2, 2});
       },
       Physics::DefaultRaycastLayers, false, true, 8},
      {"offset centre on a turned object",
       [](PhysicsComponentsTest& t) {
         GameObject* g = t.Object("Box", {0, 0, 10});
         // The turn carries the centre offset of 3 to world z = 13, and half the depth brings the
         // near face back to 12. An offset applied without the rotation would move the box
         // sideways, off the ray.
         g->transform().set_eulerAngles({0, 90, 0});
         return t.Box(g, {2, 2, 2}, {-3, 0, 0});  // local -x is world +z after the turn
       },
       Physics::DefaultRaycastLayers, false, true, 12},
      {"child collider of a body",
       [](PhysicsComponentsTest& t) {
         // The body's origin is at z = 20 and the part's at z = 10. The expected distance of 9
         // holds only if Object takes world positions even when a parent is given.
         GameObject* body = t.Object("Body", {0, 0, 20});
         t.With<Rigidbody>(body)->useGravity = false;
         return t.Box(t.Object("Part", {0, 0, 10}, body), {2, 2, 2});
       },
       Physics::DefaultRaycastLayers, false, true, 9},
      {"trigger is skipped",
       [](PhysicsComponentsTest& t) { return t.Box(t.Object("Zone", {0, 0, 10}), {2, 2, 2}, {}, true); },
       Physics::DefaultRaycastLayers, false, false, 0},
      {"trigger when queries hit triggers",
       [](PhysicsComponentsTest& t) { return t.Box(t.Object("Zone", {0, 0, 10}), {2, 2, 2}, {}, true); },
       Physics::DefaultRaycastLayers, true, true, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World fresh;  // each case in an empty scene
    Collider* target = c.build(*this);
    // The setting is static and not tied to a query, so every case sets it, the false ones
    // included, and none relies on what the case before it left behind.
    Physics::set_queriesHitTriggers(c.hitTriggers);
    RaycastHit hit;
    // No step yet: queries see colliders added since the last one.
    bool got = Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, c.mask);
    // The assertion is fatal because the checks below read hit, which means something only when
    // the ray landed. A mismatch ends the whole test, so later cases do not run.
    ASSERT_EQ(got, c.hits);
    // The overload without a hit record must give the same answer for the same ray, range and
    // mask.
    EXPECT_EQ(Physics::Raycast({0, 0, 0}, {0, 0, 1}, 100, c.mask), c.hits);
    if (!got) continue;
    EXPECT_EQ(hit.collider, target);
    EXPECT_NEAR(hit.distance, c.distance, 2e-3f);
    ExpectVecNear(hit.point, {0, 0, c.distance}, 2e-3f);
    ExpectVecNear(hit.normal, {0, 0, -1}, 1e-3f);
    // The expected body is the nearest one found going up from the collider. With a body, the hit
    // reports the body's transform, so the "Part" case expects "Body"; without one, it falls back
    // to the collider's own transform.
    Rigidbody* rb = target->GetComponentInParent<Rigidbody>();
    EXPECT_EQ(hit.rigidbody(), rb);
    EXPECT_EQ(hit.transform(), rb ? &rb->transform() : &target->transform());
  }
}

TEST_F(PhysicsComponentsTest, BodyPoseReachesTheTransformAfterEachStep) {
  Ground();
  GameObject* ball = Object("Ball", {0, 5, 0});
  Ball(ball, 0.5f);
  auto* rb = With<Rigidbody>(ball);
  Steps(1);
  EXPECT_LT(ball->transform().position().y, 5.f);
  for (int i = 0; i < 30; ++i) {
    Steps(1);
    ExpectVecNear(ball->transform().position(), rb->position(), 1e-5f);
  }
  // One step plus the 30 in the loop makes 31. At 0.02 s each that is 0.62 s and a fall of about
  // 1.9, so the ball is still well clear of the ground and its speed is that of free fall.
  EXPECT_NEAR(rb->velocity().y, -9.81f * 31 * kStep, 0.05f);
  Steps(150);
  // The resting height equals the radius, since the top of the ground is at y = 0.
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsComponentsTest, MovingTheTransformTeleportsTheBody) {
  GameObject* ball = Object("Ball", {0, 5, 0});
  Ball(ball, 0.5f);
  auto* rb = With<Rigidbody>(ball);
  rb->useGravity = false;
  Steps(1);
  rb->set_velocity({1, 0, 0});
  Steps(1);
  // Written between steps, so the next step has to take the new pose over before it integrates.
  // Otherwise the body would overwrite the transform with its old path.
  ball->transform().set_position({10, 2, 3});
  Steps(1);
  // Teleported, kept its velocity, then moved one step.
  ExpectVecNear(rb->position(), {10 + kStep, 2, 3}, 1e-4f);
  ExpectVecNear(ball->transform().position(), rb->position(), 1e-5f);
  ExpectVecNear(rb->velocity(), {1, 0, 0}, 1e-4f);
  RaycastHit hit;
  // The ray goes down at the new x and z, which shows that queries see the moved collider and not
  // only that the body reports a new position.
  EXPECT_TRUE(Physics::Raycast({10 + kStep, 10, 3}, {0, -1, 0}, hit, 20));
  EXPECT_EQ(hit.collider, ball->GetComponent<Collider>());

  // Moving a parent moves the body under it too.
  GameObject* holder = Object("Holder", {});
  // Passing true keeps the world pose, so reparenting alone must not move the ball; it stays at z
  // = 3.
  ball->transform().SetParent(&holder->transform(), true);
  Steps(1);
  holder->transform().set_position({0, 0, 5});
  Steps(1);
  // The ball was at z = 3 and its parent moved by 5. Its velocity is along x only, so the whole
  // change in z comes from the parent.
  EXPECT_NEAR(rb->position().z, 8.f, 1e-4f);
}

TEST_F(PhysicsComponentsTest, ForceAtAnOffCentrePositionSpinsAndPointVelocityIsLinearPlusSpin) {
  GameObject* plank = Object("Plank", {0, 10, 0});
  Box(plank, {4, 0.5f, 1});
  auto* rb = With<Rigidbody>(plank);
  rb->useGravity = false;
  rb->angularDrag = 0;
  rb->mass = 2;
  // The lever arm from the centre is (2, 0, 0), and its cross product with the impulse is (0, 0,
  // 20), a pure turn about +z. The linear part is 10 / 2 = 5, which also needs the mass set just
  // above to reach the body before the impulse counts.
  rb->AddForceAtPosition({0, 10, 0}, {2, 10, 0}, ForceMode::Impulse);  // up at the right end
  Steps(1);
  Vector3 v = rb->velocity(), w = rb->angularVelocity();
  EXPECT_NEAR(v.y, 5.f, 1e-3f);           // impulse / mass
  EXPECT_GT(w.z, 0.5f);                   // the right end goes up: a turn about +z
  EXPECT_NEAR(w.x, 0.f, 1e-4f);
  EXPECT_NEAR(w.y, 0.f, 1e-4f);
  // With the centre of mass moved off the middle, spin counts about that point.
  rb->set_centerOfMass({1, 0, 0});
  ExpectVecNear(rb->centerOfMass(), {1, 0, 0}, 1e-5f);
  Vector3 com = rb->worldCenterOfMass();
  // The last point is the centre of mass itself, where the cross product is zero and the result
  // must be the plain linear velocity. Measuring from the object's origin instead would fail here.
  for (Vector3 p : {Vector3{3, 10, 0}, Vector3{-2, 11, 1}, com}) {
    SCOPED_TRACE(p);
    ExpectVecNear(rb->GetPointVelocity(p), rb->velocity() + Vector3::Cross(rb->angularVelocity(), p - com), 1e-4f);
  }
  // Drops the value set by hand and returns to the one computed from the collider, which is
  // centred on the object.
  rb->ResetCenterOfMass();
  ExpectVecNear(rb->centerOfMass(), {0, 0, 0}, 1e-5f);
}

TEST_F(PhysicsComponentsTest, FrozenRotationsStayFrozen) {
  Ground();
  GameObject* box = Object("Box", {0, 0.5f, 0});
  Box(box, {1, 1, 1});
  auto* rb = With<Rigidbody>(box);
  rb->constraints = RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ;
  for (int i = 0; i < 50; ++i) {
    rb->AddTorque({30, 20, 30});
    // Pushing 40 along z at half a unit above the centre adds a torque of 0.5 * 40 = 20 about x.
    // Together with the direct torque, both frozen axes are loaded on each step while y stays
    // free.
    rb->AddForceAtPosition({0, 0, 40}, box->transform().position() + Vector3{0, 0.5f, 0});
    Steps(1);
  }
  Vector3 up = box->transform().up();
  // An up.y within 1e-4 of 1 allows a tilt of less than one degree.
  EXPECT_NEAR(up.y, 1.f, 1e-4f);  // still upright
  EXPECT_GT(std::fabs(box->transform().eulerAngles().y), 1.f);  // yaw is free
  // Released, the same push tips it over.
  rb->constraints = RigidbodyConstraints::None;
  for (int i = 0; i < 20; ++i) {
    rb->AddTorque({30, 0, 30});
    Steps(1);
  }
  // 0.99 is the cosine of about 8 degrees, so the box must have tilted by more than that.
  EXPECT_LT(box->transform().up().y, 0.99f);
}

TEST_F(PhysicsComponentsTest, FieldsReachTheBodyBeforeTheNextStep) {
  Ground();
  GameObject* ball = Object("Ball", {0, 10, 0});
  Ball(ball, 0.5f);
  auto* rb = With<Rigidbody>(ball);
  rb->useGravity = false;
  Steps(5);
  EXPECT_NEAR(ball->transform().position().y, 10.f, 1e-5f);
  rb->useGravity = true;
  Steps(5);
  EXPECT_LT(ball->transform().position().y, 10.f);
  rb->isKinematic = true;
  // The ball is already falling when it becomes kinematic. It must stop where it is, so neither
  // gravity nor its earlier velocity may move it during the next steps.
  Vector3 held = ball->transform().position();
  Steps(5);
  ExpectVecNear(ball->transform().position(), held, 1e-5f);
  rb->isKinematic = false;
  Steps(100);
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);  // resting on the ground
  ball->set_layer(Layers::IgnoreRaycast);
  Steps(1);
  // The ray starts at y = 5 and ends at 0.2. That is below the ball's top at 1 but above the
  // ground at 0, so only the ball could be hit, and the default mask must leave its new layer out.
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 4.8f));
  rb->detectCollisions = false;
  // 20 steps are 0.4 s, a fall of about 0.8 from a height of 0.5, enough to bring the centre below
  // the surface.
  Steps(20);
  EXPECT_LT(ball->transform().position().y, 0.f);  // through the ground
  EXPECT_TRUE(log.entries().empty());
}

TEST_F(PhysicsComponentsTest, BadFieldsAreReportedOnceAndLeftOut) {
  struct Case {
    const char* name;
    // Returns the component whose shape is checked afterwards, which need not be the faulty one:
    // the negative mass case returns its ball, as a bad body must not cost the collider its shape.
    std::function<Component*(PhysicsComponentsTest&, GameObject*)> build;
    const char* message;
    bool simulated;  // the collider still gets a shape
  };
  const Case cases[] = {
      {"capsule along a fourth axis",
       [](PhysicsComponentsTest&, GameObject* g) {
         auto* c = g->AddComponent<CapsuleCollider>();
         c->direction = 3;
         return c;
       },
       "CapsuleCollider on 'Thing': direction must be 0, 1 or 2, got 3", false},
      {"box of no size", [](PhysicsComponentsTest& t, GameObject* g) { return t.Box(g, {NAN, 1, 1}); },
       "BoxCollider on 'Thing': its size and centre must be finite numbers", false},
      {"mesh collider with nothing", [](PhysicsComponentsTest&, GameObject* g) { return g->AddComponent<MeshCollider>(); },
       "MeshCollider on 'Thing' has no mesh and no points", false},
      {"concave mesh collider",
       [](PhysicsComponentsTest&, GameObject* g) {
         auto* m = g->AddComponent<MeshCollider>();
         m->convex = false;
         m->meshName = "Cube";
         return m;
       },
       "MeshCollider on 'Thing': only convex mesh colliders are simulated; using the hull", true},
      {"negative mass",
       [](PhysicsComponentsTest& t, GameObject* g) {
         t.With<Rigidbody>(g)->mass = -2;
         return t.Ball(g, 0.5f);
       },
       "Rigidbody on 'Thing': mass must be positive, got -2", true},
      {"joint without a body", [](PhysicsComponentsTest& t, GameObject* g) { return t.With<CharacterJoint>(g); },
       "Joint on 'Thing' needs a Rigidbody on the same object", false},
      {"joint connected to its own body",
       [](PhysicsComponentsTest& t, GameObject* g) {
         // The joint is added before the object has a body. Only the message about its own body
         // may appear, so a missing body must not be reported at the moment the joint is added.
         auto* j = t.With<FixedJoint>(g);
         j->set_connectedBody(t.With<Rigidbody>(g));
         return t.Ball(g, 0.5f);
       },
       "Joint on 'Thing' is connected to its own body", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World fresh;
    // The log belongs to the fixture and outlives each World, so it is emptied for the counts
    // below to start from zero.
    log.Clear();
    GameObject* g = Object("Thing", {0, 0, 0});
    Component* made = c.build(*this, g);
    // Several steps are run because a faulty component stays in the scene; a report made on every
    // step would be counted more than once.
    Steps(5);
    auto* collider = dynamic_cast<Collider*>(made);
    // Null for the case that returns a joint, where there is no shape to check.
    if (collider) {
      EXPECT_EQ(collider->handle().valid(), c.simulated);
    }
    EXPECT_EQ(log.Count(c.message), 1) << (log.entries().empty() ? "" : log.entries()[0].message);
    // The exact message appears once and nothing else is logged, so a bad field may not set off
    // follow-on messages either.
    EXPECT_EQ(log.entries().size(), 1u);
  }
}

TEST_F(PhysicsComponentsTest, KinematicMovesPushAndTheTransformFollows) {
  Ground();
  GameObject* pusher = Object("Pusher", {-3, 0.5f, 0});
  Box(pusher, {1, 1, 1});
  auto* kin = With<Rigidbody>(pusher);
  kin->isKinematic = true;
  GameObject* crate = Object("Crate", {0, 0.5f, 0});
  Box(crate, {1, 1, 1});
  With<Rigidbody>(crate);
  Steps(10);
  for (int i = 0; i < 100; ++i) {
    // Each target starts from the body's current position, so the moves add up: 100 * 0.05 = 5,
    // from x = -3 to 2. The pusher's front face meets the crate after 2 units and ends at 2.5.
    kin->MovePosition(kin->position() + Vector3{0.05f, 0, 0});
    Steps(1);
    ExpectVecNear(pusher->transform().position(), kin->position(), 1e-5f);
  }
  EXPECT_NEAR(pusher->transform().position().x, 2.f, 1e-3f);
  EXPECT_GT(crate->transform().position().x, 2.5f);  // pushed ahead
}

TEST_F(PhysicsComponentsTest, CompoundFollowsChangesToItsColliders) {
  GameObject* body = Object("Body", {0, 10, 0});
  auto* rb = With<Rigidbody>(body);
  rb->useGravity = false;
  Box(body, {1, 1, 1});
  // The arm has no Rigidbody of its own, so its box joins the shape of the body above it in the
  // hierarchy.
  GameObject* arm = Object("Arm", {3, 10, 0}, body);
  BoxCollider* armBox = Box(arm, {1, 1, 1});
  // Casts from y = 20 down to -10 at the given x and returns the first collider met, or null.
  auto rayDown = [](float x) {
    RaycastHit hit;
    return Physics::Raycast({x, 20, 0}, {0, -1, 0}, hit, 30) ? hit.collider : nullptr;
  };
  Steps(1);
  EXPECT_NEAR(rb->centerOfMass().x, 1.5f, 1e-4f);  // two equal boxes
  EXPECT_EQ(rayDown(3), armBox);
  EXPECT_EQ(armBox->attachedRigidbody(), rb);

  struct Step {
    const char* name;
    // The changes build on each other in one scene, so the rows cannot be reordered: the sizes and
    // positions expected in a row depend on the rows before it.
    std::function<void()> change;
    float comX;
    float armAt;  // where a ray finds the arm; NaN: nowhere
  };
  const float none = NAN;
  // With the arm at -3, equal boxes give (0 - 3) / 2 = -1.5. Grown to three times the volume, the
  // arm gives (0 - 3 * 3) / 4 = -2.25 and spans -4.5 to -1.5, so the ray at -4 hits only if the
  // shape was rebuilt; the old box ended at -3.5.
  const Step steps[] = {
      {"arm moved by hand", [&] { arm->transform().set_localPosition({-3, 0, 0}); }, -1.5f, -3},
      {"arm grows", [&] { armBox->size = {3, 1, 1}; }, -2.25f, -4},  // three times the volume
      {"arm disabled", [&] { armBox->set_enabled(false); }, 0, none},
      {"arm enabled", [&] { armBox->set_enabled(true); }, -2.25f, -4},
      {"arm deactivated", [&] { arm->SetActive(false); }, 0, none},
      {"arm activated", [&] { arm->SetActive(true); }, -2.25f, -4},
      {"arm detached to the root", [&] { arm->transform().SetParent(nullptr, true); }, 0, -4},
      {"arm back under the body", [&] { arm->transform().SetParent(&body->transform(), true); }, -2.25f, -4},
      {"body scaled up", [&] { body->transform().set_localScale({2, 2, 2}); }, -4.5f, -8},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.change();
    Steps(1);
    // The centre of mass is not divided by the object's scale: doubling the body turns -2.25 into
    // -4.5. The arm then spans -9 to -3, which the ray at -8 finds.
    EXPECT_NEAR(rb->centerOfMass().x, s.comX, 1e-3f);
    Collider* hit = rayDown(s.armAt);
    // With the arm switched off, the ray is cast at -3, the middle of where it was, so a shape
    // left behind would be found.
    if (std::isnan(s.armAt)) {
      EXPECT_EQ(rayDown(-3), nullptr);
      continue;
    }
    EXPECT_EQ(hit, armBox);
    // Detached to the root, the arm still stops rays but belongs to no body, so it must also stop
    // counting towards the body's centre of mass.
    EXPECT_EQ(armBox->attachedRigidbody(), arm->transform().parent() ? rb : nullptr);
  }
  // Still where it started: the rebuilds kept the body in place.
  EXPECT_NEAR(body->transform().position().y, 10.f, 1e-4f);
  // The missing first letter lets the search match both "Error" and "error".
  EXPECT_FALSE(log.Contains("rror"));
}

TEST_F(PhysicsComponentsTest, AddingAndRemovingTheRigidbodyMovesItsColliders) {
  Ground();
  GameObject* crate = Object("Crate", {0, 3, 0});
  BoxCollider* box = Box(crate, {1, 1, 1});
  Steps(20);
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  EXPECT_NEAR(crate->transform().position().y, 3.f, 1e-5f);  // static until it gets a body
  auto* rb = With<Rigidbody>(crate);
  // No step has run since the body was added, so the velocity must survive until the body is
  // simulated. If it were lost, gravity would pull the crate below 3 in the next step.
  rb->set_velocity({0, 5, 0});  // right after adding, as game code does
  Steps(1);
  EXPECT_EQ(box->attachedRigidbody(), rb);
  EXPECT_GT(crate->transform().position().y, 3.f);
  Steps(100);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.02f);
  // The collider must let go of the body immediately, as the next line checks without a step. The
  // rb pointer must not be used after this.
  DestroyImmediate(rb);
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  // Once more without a body, the crate has to stay where its transform is put, and the ray below
  // must find it there.
  crate->transform().set_position({0, 3, 0});
  Steps(20);
  EXPECT_NEAR(crate->transform().position().y, 3.f, 1e-5f);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, 20));
  EXPECT_EQ(hit.collider, box);
}

TEST_F(PhysicsComponentsTest, BoundsAndClosestPointTable) {
  struct Case {
    const char* name;
    std::function<Collider*(PhysicsComponentsTest&, GameObject*)> make;
    Bounds bounds;
    Vector3 query, closest;
  };
  const Case cases[] = {
      {"box", [](PhysicsComponentsTest& t, GameObject* g) { return t.Box(g, {2, 4, 6}, {1, 0, 0}); },
       Bounds({11, 0, 0}, {2, 4, 6}), {20, 1, 0}, {12, 1, 0}},
      {"box inside", [](PhysicsComponentsTest& t, GameObject* g) { return t.Box(g, {2, 4, 6}); },
       Bounds({10, 0, 0}, {2, 4, 6}), {10.5f, 1, 1}, {10.5f, 1, 1}},
      {"sphere", [](PhysicsComponentsTest& t, GameObject* g) { return t.Ball(g, 2); },
       Bounds({10, 0, 0}, {4, 4, 4}), {10, 10, 0}, {10, 2, 0}},
      {"capsule along z",
       [](PhysicsComponentsTest&, GameObject* g) {
         auto* c = g->AddComponent<CapsuleCollider>();
         // The height includes the round ends: 6 less two radii leaves a straight part from z = -2
         // to 2. The query at z = 2 is level with its end, so the closest point is straight below
         // at y = 1.
         c->radius = 1, c->height = 6, c->direction = 2;
         return c;
       },
       Bounds({10, 0, 0}, {2, 2, 6}), {10, 5, 2}, {10, 1, 2}},
      {"hull of points",
       [](PhysicsComponentsTest&, GameObject* g) {
         auto* m = g->AddComponent<MeshCollider>();
         m->points = {{-1, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 1}};
         return m;
       },
       Bounds({10, 1, 0.5f}, {2, 2, 1}), {10, 0.5f, -5}, {10, 0.5f, 0}},  // a face, not a corner
      {"primitive mesh by name",
       [](PhysicsComponentsTest&, GameObject* g) {
         auto* m = g->AddComponent<MeshCollider>();
         m->meshName = "Cube";
         return m;
       },
       Bounds({10, 0, 0}, {1, 1, 1}), {10, 0, -7}, {10, 0, -0.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World fresh;
    GameObject* g = Object("Shape", {10, 0, 0});
    Collider* col = c.make(*this, g);
    // Bounds are read before any step, so they have to come from the component's fields and the
    // transform, not from a simulated shape.
    ExpectVecNear(col->bounds().center, c.bounds.center, 1e-4f);
    ExpectVecNear(col->bounds().size, c.bounds.size, 1e-4f);
    Steps(1);
    {
      SCOPED_TRACE("closest");
      ExpectVecNear(col->ClosestPoint(c.query), c.closest, 2e-3f);
    }
    // The simulated shape agrees with the fields: a ray from the query point lands on the same spot.
    RaycastHit hit;
    Vector3 dir = c.closest - c.query;
    // A query inside the collider is its own closest point, which leaves a zero direction and no
    // ray to cast.
    if (dir.sqrMagnitude() > 0) {
      ASSERT_TRUE(Physics::Raycast(c.query, dir, hit, 100));
      ExpectVecNear(hit.point, c.closest, 2e-3f);
    }
  }
}

TEST_F(PhysicsComponentsTest, OverlapAndSphereCast) {
  GameObject* a = Object("A", {0, 0, 0});
  Collider* ca = Ball(a, 1);
  GameObject* b = Object("B", {5, 0, 0});
  Collider* cb = Box(b, {1, 1, 1});
  b->set_layer(9);
  // An object without a collider in the middle of the query sphere; it must not add to the two
  // results.
  Object("Zone", {2.5f, 0, 0});
  // The sphere covers x from -0.5 to 5.5 and so reaches both the ball, which ends at 1, and the
  // box, which starts at 4.5. The order of the results is left open by the check below.
  std::vector<Collider*> found = Physics::OverlapSphere({2.5f, 0, 0}, 3);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_TRUE((found[0] == ca && found[1] == cb) || (found[0] == cb && found[1] == ca));
  found = Physics::OverlapSphere({2.5f, 0, 0}, 3, ~(1 << 9));
  EXPECT_EQ(found, std::vector<Collider*>{ca});
  Collider* one[1] = {nullptr};
  // Two colliders overlap, but the buffer holds one, so the count returned is what was written and
  // not what was found.
  EXPECT_EQ(Physics::OverlapSphereNonAlloc({2.5f, 0, 0}, 3, one), 1);
  EXPECT_EQ(Physics::OverlapSphereNonAlloc({2.5f, 10, 0}, 3, one), 0);

  RaycastHit hit;
  // Contact comes when the centres are 1 + 0.5 = 1.5 apart. With a height difference of 0.5, the
  // distance left along x is sqrt(2.25 - 0.25) = sqrt(2), so the sphere travels 10 - sqrt(2),
  // about 8.59.
  ASSERT_TRUE(Physics::SphereCast({-10, 0.5f, 0}, 0.5f, {1, 0, 0}, hit, 100));
  EXPECT_EQ(hit.collider, ca);
  EXPECT_NEAR(hit.distance, 10 - std::sqrt(2.f), 2e-2f);  // touches the ball off its centre line
  std::vector<RaycastHit> all = Physics::RaycastAll({-10, 0, 0}, {1, 0, 0}, 100);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].collider, ca);
  EXPECT_EQ(all[1].collider, cb);
  RaycastHit nearest[1];
  // The ray crosses both colliders but there is room for one, and the nearest must be the one
  // kept.
  EXPECT_EQ(Physics::RaycastNonAlloc({-10, 0, 0}, {1, 0, 0}, nearest, 100), 1);
  EXPECT_EQ(nearest[0].collider, ca);
}

// --- Joints ---

// A chain of links hanging from a fixed hook, each link jointed to the one above.
class ChainTest : public ComponentScene {
 public:
  void SetUp() override {
    hook = Object("Hook", {0, 9.6f, 0});
    Box(hook, {0.2f, 0.2f, 0.2f});
    auto* hookBody = With<Rigidbody>(hook);
    hookBody->isKinematic = true;
    Rigidbody* above = hookBody;
    for (int i = 0; i < 3; ++i) {
      // The links are 1 tall with centres at 9, 8 and 7, so each top touches the bottom of the
      // part above: the hook ends at 9.5 and the first link spans 8.5 to 9.5. The anchor at local
      // y = 0.5 lies on that contact, so the joints start without strain.
      GameObject* link = Object("Link" + std::to_string(i), {0, 9.f - float(i), 0});
      Box(link, {0.2f, 1, 0.2f});
      links.push_back(With<Rigidbody>(link));
      auto* j = With<CharacterJoint>(link);
      j->anchor = {0, 0.5f, 0};
      j->axis = {0, 1, 0};
      j->swingAxis = {1, 0, 0};
      // The bodies are passed down the chain: the first link hangs from the hook, and each later
      // one from the link created just before it.
      j->set_connectedBody(above);
      joints.push_back(j);
      above = links.back();
    }
  }
  GameObject* hook = nullptr;
  std::vector<Rigidbody*> links;
  std::vector<CharacterJoint*> joints;
};

TEST_F(ChainTest, HangsUntilTheFirstLinkIsLetGo) {
  links[2]->AddForce({30, 0, 0}, ForceMode::Impulse);
  Steps(100);
  // While attached, no link centre can be lower than about 9.5 - 2.5 = 7, so a height under 5
  // would mean that the chain came apart.
  for (int i = 0; i < 3; ++i) EXPECT_GT(links[size_t(i)]->position().y, 5.f) << i;
  // The top of the first link stays at the hook's bottom.
  EXPECT_NEAR((links[0]->position() + links[0]->rotation() * Vector3{0, 0.5f, 0} - Vector3{0, 9.5f, 0}).magnitude(), 0,
              0.05f);
  // Clearing the connected body releases the link instead of pinning it to the world. The joint
  // component stays, with a handle that can still be asked for its body.
  joints[0]->set_connectedBody(nullptr);
  EXPECT_FALSE(system().physics().GetConnectedBody(joints[0]->handle()).valid());  // at once, not next step
  Steps(60);
  for (int i = 0; i < 3; ++i) EXPECT_LT(links[size_t(i)]->position().y, 0.f) << i;
  // The rest of the chain still holds together.
  EXPECT_NEAR(Vector3::Distance(links[0]->position(), links[1]->position()), 1.f, 0.1f);
}

TEST_F(ChainTest, ConnectedBodyGoneOrBackAndBreaking) {
  Steps(20);
  DestroyImmediate(hook);  // the first link's connected body goes with it
  Steps(30);
  EXPECT_LT(links[0]->position().y, 8.f);
  // The joint must report null for the destroyed body and not keep a pointer to it.
  EXPECT_EQ(joints[0]->connectedBody(), nullptr);

  // Re-hooking a falling chain takes the anchor from where the bodies are now.
  GameObject* hook2 = Object("Hook2", links[0]->position() + Vector3{0, 1, 0});
  // The new hook is 1 above the link's centre, half a unit above its top. The joint has to keep
  // that gap; pulling the anchors together would lift the link and fail the height check below.
  auto* hb = With<Rigidbody>(hook2);
  hb->isKinematic = true;
  // Stops the chain first, so that its falling speed does not carry it away from the height
  // recorded below.
  for (Rigidbody* l : links) l->set_velocity({}), l->set_angularVelocity({});
  joints[0]->set_connectedBody(hb);
  float y = links[0]->position().y;
  Steps(50);
  EXPECT_NEAR(links[0]->position().y, y, 0.1f);

  // Too much pull breaks the joint, and its component goes at the end of the frame.
  joints[2]->breakForce = 50;
  links[2]->AddForce({0, -5000, 0}, ForceMode::Impulse);
  Steps(2);
  // Looked up through the object, because the pointer in joints[2] is no longer valid once the
  // component is removed.
  EXPECT_EQ(links[2]->gameObject().GetComponent<CharacterJoint>(), nullptr);
  Steps(30);
  // Jointed links sit about 1 apart, so a gap of more than 3 shows that the last one fell free.
  EXPECT_LT(links[2]->position().y, links[1]->position().y - 3.f);
}

TEST_F(PhysicsComponentsTest, NestedBodiesKeepTheirOwnPoses) {
  // A chained ball under a moving vehicle: the vehicle's pose write must not drag it along.
  GameObject* car = Object("Car", {0, 5, 0});
  Box(car, {2, 1, 4});
  auto* carBody = With<Rigidbody>(car);
  carBody->useGravity = false;
  // The ball is a child in the hierarchy but has its own Rigidbody, so it is simulated separately
  // and is not part of the car's shape.
  GameObject* ball = Object("Ball", {0, 5, -4}, car);
  Ball(ball, 0.5f);
  auto* ballBody = With<Rigidbody>(ball);
  ballBody->useGravity = false;
  Steps(1);
  carBody->set_velocity({0, 0, 10});
  Steps(20);
  // Speed 10 for 20 steps of 0.02 s gives 4. The ball's local position has to change by the
  // opposite amount for its world position to stay the same.
  EXPECT_NEAR(car->transform().position().z, 4.f, 1e-3f);
  ExpectVecNear(ball->transform().position(), {0, 5, -4}, 1e-4f);  // nothing pulls it
  ExpectVecNear(ballBody->position(), ball->transform().position(), 1e-5f);
  // With a joint it is towed instead.
  auto* j = With<FixedJoint>(ball);
  // The joint takes the bodies as they are now, with the car at z = 4 and the ball at -4. The gap
  // of -8 is therefore what must remain after towing, not the -4 they started with.
  j->set_connectedBody(carBody);
  Steps(20);
  EXPECT_NEAR(ball->transform().position().z - car->transform().position().z, -8.f, 0.05f);
}

}  // namespace
}  // namespace ih
