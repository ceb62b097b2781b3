/*
 * Drives PhysicsWorld through its public calls and checks queries, forces, motion, layers, shape
 * changes, joints, stale handles and bad input against values worked out by hand. A test creates
 * bodies, gives them shapes, then either reads the result at once or advances the simulation with
 * kDt steps first. Many tests loop over a table of cases, with SCOPED_TRACE naming the case that
 * failed. Cases that share a world must undo or reset what they change, while others build a new
 * world for each case. Expected numbers rest on 50 steps making one second, so kDt is 0.02.
 */
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/testing/PhysicsTestScene.h"

namespace ih {
namespace {

using RC = RigidbodyConstraints;

// Compares each component on its own, so eps bounds the error per axis and not the length of the
// difference. An eps of 0 demands equality, and a NaN component fails at any eps.
void ExpectVecNear(Vector3 a, Vector3 b, float eps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// GoogleTest builds a new fixture for each TEST_F, so bodies, layer settings and log entries do
// not carry over between tests.
class PhysicsWorldTest : public PhysicsTestScene {};

// --- Queries ---

TEST_F(PhysicsWorldTest, RaycastTable) {
  // Only the addresses of these ints matter: each is the user pointer of one shape, so a hit can
  // be matched to the shape that caused it.
  int box = 0, ball = 0, trigger = 0;
  // An edge of 2 centred on z = 10 puts the front face at z = 9, the distance the cases expect.
  // Layer 3 lets a mask pick out this body.
  BodyHandle b = Body({0, 0, 10}, BodyType::Static, 3);
  world.AddShape(b, Solid(ShapeDesc::Box({2, 2, 2}), &box));
  world.AddShape(Body({5, 0, 10}, BodyType::Static), Solid(ShapeDesc::Sphere(1), &ball));
  // Sits between the ray origin and the box, with its near face at 5 - 0.5 = 4.5. A ray that
  // ignores triggers has to pass through it and still report the box at 9.
  world.AddShape(Body({0, 0, 5}, BodyType::Static), Trigger(ShapeDesc::Box({1, 1, 1}), &trigger));

  struct Case {
    const char* name;
    Vector3 origin, direction;
    float maxDistance;
    uint32_t mask;
    bool hitTriggers;
    void* user;  // null: no hit
    float distance;
    Vector3 normal;
  };
  const Vector3 fwd{0, 0, 1};
  const Case cases[] = {
      {"box front face", {0, 0, 0}, fwd, 100, kAllLayers, false, &box, 9, {0, 0, -1}},
      {"unnormalised direction", {0, 0, 0}, {0, 0, 7}, 100, kAllLayers, false, &box, 9, {0, 0, -1}},
      {"box layer masked out", {0, 0, 0}, fwd, 100, ~(1u << 3), false, nullptr, 0, {}},
      {"too short", {0, 0, 0}, fwd, 8.5f, kAllLayers, false, nullptr, 0, {}},
      {"infinite length", {0, 0, 0}, fwd, Mathf::Infinity, kAllLayers, false, &box, 9, {0, 0, -1}},
      {"pointing away", {0, 0, 0}, {0, 0, -1}, 100, kAllLayers, false, nullptr, 0, {}},
      {"sphere", {5, 0, 0}, fwd, 100, kAllLayers, false, &ball, 9, {0, 0, -1}},
      {"sphere from above", {5, 10, 10}, {0, -1, 0}, 100, kAllLayers, false, &ball, 9, {0, 1, 0}},
      {"trigger when asked", {0, 0, 0}, fwd, 100, kAllLayers, true, &trigger, 4.5f, {0, 0, -1}},
      {"masked trigger", {0, 0, 0}, fwd, 100, 1u << 3, true, &box, 9, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The trigger setting belongs to the world and outlasts a query, so every case sets it and
    // none depends on the case before.
    world.SetQueriesHitTriggers(c.hitTriggers);
    ShapeHit hit;
    bool got = world.Raycast(c.origin, c.direction, c.maxDistance, c.mask, hit);
    ASSERT_EQ(got, c.user != nullptr);
    // After an expected miss there is no hit to compare.
    if (!got) continue;
    EXPECT_EQ(hit.user, c.user);
    EXPECT_NEAR(hit.distance, c.distance, 2e-3f);
    ExpectVecNear(hit.normal, c.normal, 1e-3f);
    // Distance is in world units whatever the length of the direction. For {0, 0, 7} the point is
    // 1 * 9 = 9 along z; without normalising it would come out at 63.
    ExpectVecNear(hit.point, c.origin + c.direction.normalized() * c.distance, 2e-3f);
    EXPECT_EQ(world.GetShapeBody(hit.shape), hit.body);
  }
}

// Two solid shapes on one body are children of one compound, so a hit must be traced from the
// child back to its own shape handle and user pointer. The test then drops to a single shape,
// where there is no child to look up.
TEST_F(PhysicsWorldTest, RaycastNamesTheChildOfACompound) {
  int left = 0, right = 0;
  BodyHandle body = Body({0, 0, 10});
  ShapeHandle l = world.AddShape(body, Solid(ShapeDesc::Box({1, 1, 1}, {-1, 0, 0}), &left));
  ShapeHandle r = world.AddShape(body, Solid(ShapeDesc::Box({1, 1, 1}, {1, 0, 0}), &right));
  ShapeHit hit;
  ASSERT_TRUE(world.Raycast({-1, 0, 0}, {0, 0, 1}, 100, kAllLayers, hit));
  EXPECT_EQ(hit.user, &left);
  EXPECT_EQ(hit.shape, l);
  ASSERT_TRUE(world.Raycast({1, 0, 0}, {0, 0, 1}, 100, kAllLayers, hit));
  EXPECT_EQ(hit.user, &right);
  EXPECT_NEAR(hit.distance, 9.5f, 2e-3f);

  std::vector<ShapeHit> all;
  // The ray runs along x through both boxes. From x = -5 the left box starts at -1.5, 3.5 away,
  // and the right one at 0.5, 5.5 away; the nearer hit must come first.
  ASSERT_EQ(world.RaycastAll({-5, 0, 10}, {1, 0, 0}, 100, kAllLayers, all), 2);
  EXPECT_EQ(all[0].user, &left);
  EXPECT_NEAR(all[0].distance, 3.5f, 2e-3f);
  EXPECT_EQ(all[1].user, &right);
  EXPECT_NEAR(all[1].distance, 5.5f, 2e-3f);

  // The remaining child becomes the body's lone shape; hits must still name it.
  world.RemoveShape(l);
  EXPECT_FALSE(world.Raycast({-1, 0, 0}, {0, 0, 1}, 100, kAllLayers, hit));
  ASSERT_TRUE(world.Raycast({1, 0, 0}, {0, 0, 1}, 100, kAllLayers, hit));
  EXPECT_EQ(hit.shape, r);
  // The sphere of radius 1 reaches z = 9 where the box face was at 9.5, so the shorter distance
  // below proves that queries see the new geometry.
  ASSERT_TRUE(world.SetShape(r, Solid(ShapeDesc::Sphere(1, {1, 0, 0}), &right)));
  ASSERT_TRUE(world.Raycast({1, 0, 0}, {0, 0, 1}, 100, kAllLayers, hit));
  EXPECT_NEAR(hit.distance, 9.f, 2e-3f);
}

// The probe at x = 1.5 is exactly 1 from the box face at 0.5 and 1 from the ball's surface at 2.5.
// Radii of 1.1 and 0.99 therefore fall on either side of touching, which would expose a test
// against padded bounds or collision margins.
TEST_F(PhysicsWorldTest, OverlapSphereTable) {
  int box = 0, ball = 0, trigger = 0, hull = 0;
  world.AddShape(Body({0, 0, 0}, BodyType::Static), Solid(ShapeDesc::Box({1, 1, 1}), &box));
  world.AddShape(Body({3, 0, 0}, BodyType::Dynamic, 2), Solid(ShapeDesc::Sphere(0.5f), &ball));
  world.AddShape(Body({0, 0, 2}, BodyType::Static), Trigger(ShapeDesc::Box({1, 1, 1}), &trigger));
  std::vector<Vector3> corners;
  // The three low bits of i pick the signs of x, y and z, giving the corners of a unit cube: i = 5
  // is binary 101 and yields (0.5, -0.5, 0.5). Placed at z = -5, its near face is at -5.5, half a
  // unit from the hull cases' centre.
  for (int i = 0; i < 8; ++i) corners.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
  world.AddShape(Body({0, 0, -5}, BodyType::Static), Solid(ShapeDesc::Hull(corners), &hull));

  struct Case {
    const char* name;
    Vector3 center;
    float radius;
    uint32_t mask;
    bool hitTriggers;
    std::vector<void*> expected;
  };
  const Case cases[] = {
      {"between box and ball", {1.5f, 0, 0}, 1.1f, kAllLayers, false, {&box, &ball}},
      {"ball's layer masked", {1.5f, 0, 0}, 1.1f, ~(1u << 2), false, {&box}},
      {"short of both", {1.5f, 0, 0}, 0.9f, kAllLayers, false, {}},
      {"a centimetre short", {1.5f, 0, 0}, 0.99f, kAllLayers, false, {}},
      {"only a trigger near", {0, 0, 1.4f}, 0.5f, kAllLayers, false, {}},
      {"trigger when asked", {0, 0, 1.4f}, 0.5f, kAllLayers, true, {&trigger}},
      {"inside the box", {0, 0, 0}, 0.1f, kAllLayers, false, {&box}},
      {"touching a hull", {0, 0, -6}, 0.51f, kAllLayers, false, {&hull}},
      {"a centimetre short of a hull", {0, 0, -6}, 0.49f, kAllLayers, false, {}},
  };
  std::vector<void*> users;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    world.SetQueriesHitTriggers(c.hitTriggers);
    // The same vector serves all cases, so the query must replace its old contents. The comparison
    // below also checks order: the box has to come before the ball.
    EXPECT_EQ(world.OverlapSphere(c.center, c.radius, c.mask, users), int(c.expected.size()));
    EXPECT_EQ(users, c.expected);
  }
}

// --- Forces and motion ---

TEST_F(PhysicsWorldTest, ForceModesTable) {
  // Mass 2, unit box: I = m/6 = 1/3 about every axis.
  struct Case {
    ForceMode mode;
    float velocity, angularVelocity;  // after one step of 10 along x and 1 about y
  };
  // Force and Acceleration are spread over the step, Impulse and VelocityChange act in full; Force
  // and Impulse are also divided by mass or inertia. With mass 2 and a step of 0.02, Force gives
  // 10 / 2 * 0.02 = 0.1 along x, while Impulse gives 5.
  const Case cases[] = {
      {ForceMode::Force, 10.f / 2 * kDt, 1.f * 3 * kDt},
      {ForceMode::Acceleration, 10.f * kDt, 1.f * kDt},
      {ForceMode::Impulse, 10.f / 2, 1.f * 3},
      {ForceMode::VelocityChange, 10.f, 1.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    BodyDesc d;
    d.mass = 2;
    d.useGravity = false;
    // Any angular drag would shave the spin during the step and blur the expected values.
    d.angularDrag = 0;
    d.pose.position = {0, 50, 0};
    BodyHandle b = world.CreateBody(d);
    world.AddShape(b, ShapeDesc::Box({1, 1, 1}));
    world.AddForce(b, {10, 0, 0}, c.mode);
    world.AddTorque(b, {0, 1, 0}, c.mode);
    world.Step(kDt);
    // The tolerance is absolute up to a speed of 1 and relative above it, since float error grows
    // with the value: 1e-4 for 0.1, but 1e-3 for 10.
    ExpectVecNear(world.GetVelocity(b), {c.velocity, 0, 0}, 1e-4f * std::max(1.f, c.velocity));
    ExpectVecNear(world.GetAngularVelocity(b), {0, c.angularVelocity, 0}, 1e-4f * std::max(1.f, c.angularVelocity));
    // Every case uses the same position, so a body left behind would overlap the next one and push
    // it.
    world.DestroyBody(b);
  }
}

TEST_F(PhysicsWorldTest, ForceAtAnOffCentrePointSpinsTheBody) {
  BodyDesc d;
  d.useGravity = false;
  d.angularDrag = 0;
  BodyHandle b = world.CreateBody(d);
  world.AddShape(b, ShapeDesc::Box({1, 1, 1}));
  // The impulse changes the velocities at once, so they are read before any step. With r = (0, 1,
  // 0) and J = (1, 0, 0), r x J is (0, 0, -1), and dividing by 1/6 gives -6 about z.
  world.AddForceAtPosition(b, {1, 0, 0}, {0, 1, 0}, ForceMode::Impulse);
  ExpectVecNear(world.GetVelocity(b), {1, 0, 0}, 1e-5f);
  ExpectVecNear(world.GetAngularVelocity(b), {0, 0, -6}, 1e-4f);  // r x J over I = 1/6

  // The description is reused, moved aside so that the two boxes do not touch in the step below.
  d.pose.position = {5, 0, 0};
  BodyHandle c = world.CreateBody(d);
  world.AddShape(c, ShapeDesc::Box({1, 1, 1}));
  world.AddForceAtPosition(c, {0, 0, 5}, {5, 0, 0}, ForceMode::Impulse);  // through the centre: no spin
  ExpectVecNear(world.GetAngularVelocity(c), {}, 1e-6f);

  world.Step(kDt);
  Vector3 up = world.GetPose(b).rotation * Vector3::up();
  EXPECT_NEAR(up.x, std::sin(6 * kDt), 1e-3f);  // spun about -z, so the top tips towards +x
}

// The centre of mass is moved off the pose origin so that the two cannot be confused. Expected
// values are v + w x r with r taken from the centre: at the pose origin r is (0, -1, 0), w x r is
// (2, 0, 0), and the sum is (3, 0, 0).
TEST_F(PhysicsWorldTest, PointVelocityIsLinearPlusSpinAboutTheCentreOfMass) {
  BodyHandle b = Body({1, 2, 3});
  world.AddShape(b, ShapeDesc::Box({1, 1, 1}));
  world.SetCenterOfMass(b, {0, 1, 0});
  world.SetVelocity(b, {1, 0, 0});
  world.SetAngularVelocity(b, {0, 0, 2});
  const Vector3 com{1, 3, 3};
  ExpectVecNear(world.GetWorldCenterOfMass(b), com, 1e-5f);
  struct Case {
    Vector3 point, velocity;
  };
  const Case cases[] = {
      {com, {1, 0, 0}},
      {com + Vector3{0, 1, 0}, {-1, 0, 0}},
      {com + Vector3{1, 0, 0}, {1, 2, 0}},
      {{1, 2, 3}, {3, 0, 0}},  // the pose origin is not the pivot
  };
  for (const Case& c : cases) ExpectVecNear(world.GetPointVelocity(b, c.point), c.velocity, 1e-5f);
}

// Bullet places a body by its centre of mass, while PhysicsWorld reports the pose origin. This
// test holds the conversion between them through shape changes, teleports, a manual centre and
// free motion.
TEST_F(PhysicsWorldTest, PoseIsTheOriginNotTheCentreOfMass) {
  int small = 0, big = 0;
  BodyHandle b = Body({0, 5, 0});
  world.AddShape(b, Solid(ShapeDesc::Box({1, 1, 1}, {0, 1, 0}), &small));
  ExpectVecNear(world.GetCenterOfMass(b), {0, 1, 0}, 1e-5f);
  ExpectVecNear(world.GetWorldCenterOfMass(b), {0, 6, 0}, 1e-5f);
  ExpectVecNear(world.GetPose(b).position, {0, 5, 0}, 1e-5f);

  // A quarter turn about z carries the local centre (0, 1, 0) to (-1, 0, 0), so with the pose at
  // (3, 5, 0) the centre of mass lands at (2, 5, 0).
  Quaternion quarter = Quaternion::AngleAxis(90, {0, 0, 1});
  world.SetPose(b, {{3, 5, 0}, quarter});
  ExpectVecNear(world.GetWorldCenterOfMass(b), {2, 5, 0}, 1e-5f);
  ExpectVecNear(world.GetPose(b).position, {3, 5, 0}, 1e-5f);

  // A second sphere with eight times the volume drags the automatic centre towards it.
  BodyHandle c = Body({0, 20, 0});
  world.AddShape(c, Solid(ShapeDesc::Sphere(1, {-1, 0, 0}), &small));
  world.AddShape(c, Solid(ShapeDesc::Sphere(2, {2, 0, 0}), &big));
  // Volumes are in the ratio 1 to 8, so the centre is (-1 * 1 + 2 * 8) / 9 = 15 / 9 along x.
  ExpectVecNear(world.GetCenterOfMass(c), {15.f / 9, 0, 0}, 1e-4f);
  // Overriding the centre must not shift the body: only the split between pose and centre changes,
  // so the pose below stays at (0, 20, 0). Resetting returns to the value computed from the
  // shapes.
  world.SetCenterOfMass(c, {});
  ExpectVecNear(world.GetCenterOfMass(c), {}, 1e-6f);
  ExpectVecNear(world.GetPose(c).position, {0, 20, 0}, 1e-5f);
  world.ResetCenterOfMass(c);
  ExpectVecNear(world.GetCenterOfMass(c), {15.f / 9, 0, 0}, 1e-4f);

  // Falling and tumbling keeps pose and centre in step.
  world.SetAngularVelocity(c, {1, 2, 3});
  Steps(30);
  Pose p = world.GetPose(c);
  ExpectVecNear(world.GetWorldCenterOfMass(c), p.position + p.rotation * Vector3{15.f / 9, 0, 0}, 1e-3f);
}

TEST_F(PhysicsWorldTest, FrozenRotationAxesStayFrozenUnderTorque) {
  BodyDesc d;
  d.useGravity = false;
  d.constraints = RC::FreezeRotationX | RC::FreezeRotationZ;
  d.pose.rotation = Quaternion::Euler(30, 45, 20);  // rotated, so world inertia couples the axes
  BodyHandle b = world.CreateBody(d);
  // Three different sides give three different moments of inertia. Together with the tilt, even a
  // torque about world y alone would then start spin about x and z, so ignoring the frozen torque
  // components would not be enough.
  world.AddShape(b, ShapeDesc::Box({1, 2, 3}));
  Vector3 upBefore = d.pose.rotation * Vector3::up();
  for (int i = 0; i < 50; ++i) {
    world.AddTorque(b, {5, 5, 5});
    world.Step(kDt);
  }
  Vector3 w = world.GetAngularVelocity(b);
  EXPECT_NEAR(w.x, 0, 1e-6f);
  EXPECT_NEAR(w.z, 0, 1e-6f);
  EXPECT_GT(w.y, 1.f);
  // Turning about world y leaves the height of any direction unchanged, so a shift here would mean
  // that the body had tipped about a frozen axis.
  EXPECT_NEAR((world.GetPose(b).rotation * Vector3::up()).y, upBefore.y, 1e-4f);  // only yaw changed
}

// Gravity and the upward push both act on the frozen axis, and neither may move the body by more
// than float rounding. The x push shows that the other axes stay free: an acceleration of 10 for
// one second carries it about 5 units.
TEST_F(PhysicsWorldTest, FrozenPositionAxisStaysUnderGravityAndForce) {
  BodyDesc d;
  d.constraints = RC::FreezePositionY;
  d.pose.position = {0, 3, 0};
  BodyHandle b = world.CreateBody(d);
  world.AddShape(b, ShapeDesc::Box({1, 1, 1}));
  for (int i = 0; i < 50; ++i) {
    world.AddForce(b, {10, 10, 0});
    world.Step(kDt);
  }
  EXPECT_FLOAT_EQ(world.GetPose(b).position.y, 3.f);
  EXPECT_GT(world.GetPose(b).position.x, 1.f);
}

TEST_F(PhysicsWorldTest, DragTable) {
  struct Case {
    float drag, angularDrag;
    int steps;
  };
  // The undamped case must keep its speed. For drag 5 over 25 steps each step divides by 1 + 5 *
  // 0.02 = 1.1, leaving 10 / 1.1^25, about 0.92.
  const Case cases[] = {{0, 0, 10}, {1, 0.5f, 1}, {5, 2, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drag);
    BodyDesc d;
    d.useGravity = false;
    d.drag = c.drag;
    d.angularDrag = c.angularDrag;
    BodyHandle b = world.CreateBody(d);
    world.AddShape(b, ShapeDesc::Sphere(0.5f));
    world.SetVelocity(b, {10, 0, 0});
    world.SetAngularVelocity(b, {0, 10, 0});
    Steps(c.steps);
    // Each step divides the speed by 1 + drag * kDt, so it never changes sign, however large the
    // drag. Bullet's own damping multiplies by (1 - d)^dt, so the drag has to be converted for the
    // step length to match this.
    float v = 10.f / std::pow(1 + c.drag * kDt, float(c.steps));
    float w = 10.f / std::pow(1 + c.angularDrag * kDt, float(c.steps));
    EXPECT_NEAR(world.GetVelocity(b).x, v, 1e-3f * v);
    EXPECT_NEAR(world.GetAngularVelocity(b).y, w, 1e-3f * w);
    world.DestroyBody(b);
  }
}

TEST_F(PhysicsWorldTest, GravityIsPerWorldAndPerBody) {
  BodyHandle falls = Body({0, 100, 0});
  world.AddShape(falls, ShapeDesc::Sphere(0.5f));
  BodyHandle floats = Body({10, 100, 0});
  world.AddShape(floats, ShapeDesc::Sphere(0.5f));
  world.SetUseGravity(floats, false);
  Steps(50);
  // Fifty steps make one second, so the speed equals the gravity value itself.
  EXPECT_NEAR(world.GetVelocity(falls).y, -9.81f, 1e-3f);
  ExpectVecNear(world.GetVelocity(floats), {}, 1e-6f);

  world.SetGravity({0, 0, 5});
  ExpectVecNear(world.Gravity(), {0, 0, 5}, 0);
  Steps(50);
  EXPECT_NEAR(world.GetVelocity(falls).z, 5.f, 1e-3f);
  // Changing gravity affects only later steps: the downward speed already gained stays, and the
  // new pull adds speed along z.
  EXPECT_NEAR(world.GetVelocity(falls).y, -9.81f, 1e-3f);
  world.SetUseGravity(floats, true);
  Steps(50);
  EXPECT_NEAR(world.GetVelocity(floats).z, 5.f, 1e-3f);
}

TEST_F(PhysicsWorldTest, KinematicMovesReachTheTargetAndPush) {
  Ground();
  BodyHandle crate = Body({0, 0.5f, 0});
  world.AddShape(crate, ShapeDesc::Box({1, 1, 1}));
  BodyHandle pusher = Body({-3, 0.5f, 0}, BodyType::Kinematic);
  world.AddShape(pusher, ShapeDesc::Box({1, 1, 1}));
  const float speed = 2;
  for (int i = 1; i <= 100; ++i) {
    world.MovePosition(pusher, {-3 + speed * kDt * i, 0.5f, 0});
    // For a kinematic body the move is only queued, so the pose still shows the previous target
    // until Step carries it out.
    EXPECT_FLOAT_EQ(world.GetPose(pusher).position.x, -3 + speed * kDt * (i - 1));  // moves in the step
    world.Step(kDt);
  }
  // The pusher covers 2 * 0.02 = 0.04 a step, so 100 steps take it from -3 to 1. Its front face is
  // then at 1.5 and the crate's centre should be near 2; the bound of 1.8 further down allows some
  // overlap.
  EXPECT_NEAR(world.GetPose(pusher).position.x, 1.f, 1e-4f);
  EXPECT_NEAR(world.GetVelocity(pusher).x, speed, 1e-3f);
  EXPECT_GT(world.GetPose(crate).position.x, 1.8f);  // shoved ahead of the pusher's front face

  // A turn through MoveRotation; a teleport leaves no velocity behind.
  world.MoveRotation(pusher, Quaternion::AngleAxis(90, {0, 1, 0}));
  world.Step(kDt);
  // The whole quarter turn happens in one step, so the angular velocity is 1.571 / 0.02, about
  // 78.5 radians per second.
  EXPECT_NEAR(world.GetAngularVelocity(pusher).y, 90 * Mathf::Deg2Rad / kDt, 1e-2f);
  world.SetPose(pusher, {{-10, 0.5f, 0}, {}});
  world.Step(kDt);
  ExpectVecNear(world.GetVelocity(pusher), {}, 1e-6f);
  ExpectVecNear(world.GetPose(pusher).position, {-10, 0.5f, 0}, 1e-6f);
}

// A dynamic body does not queue the move: both calls show in the pose without a step. The second
// must also keep the position set by the first.
TEST_F(PhysicsWorldTest, MoveOnADynamicBodyTeleports) {
  BodyHandle b = Body({0, 5, 0});
  world.AddShape(b, ShapeDesc::Box({1, 1, 1}));
  world.SetVelocity(b, {1, 0, 0});
  world.MovePosition(b, {3, 4, 5});
  world.MoveRotation(b, Quaternion::AngleAxis(30, {0, 1, 0}));
  ExpectVecNear(world.GetPose(b).position, {3, 4, 5}, 1e-6f);
  EXPECT_NEAR(Quaternion::Angle(world.GetPose(b).rotation, Quaternion::AngleAxis(30, {0, 1, 0})), 0, 1e-2f);
  ExpectVecNear(world.GetVelocity(b), {1, 0, 0}, 1e-6f);  // velocity survives a teleport
}

// A sleeping body is not simulated, so one that is not woken when its support goes would hang in
// the air. The table takes the support away in four ways.
TEST_F(PhysicsWorldTest, SleepingBodiesWakeOnForceAndWhenTheirSupportGoes) {
  struct Case {
    const char* name;
    std::function<void(PhysicsWorld&, BodyHandle ground, ShapeHandle slab)> removeSupport;
  };
  const Case cases[] = {
      {"ground destroyed", [](PhysicsWorld& w, BodyHandle g, ShapeHandle) { w.DestroyBody(g); }},
      {"ground moved away", [](PhysicsWorld& w, BodyHandle g, ShapeHandle) { w.SetPose(g, {{0, 0, 500}, {}}); }},
      {"ground shape removed", [](PhysicsWorld& w, BodyHandle, ShapeHandle s) { w.RemoveShape(s); }},
      {"ground shape shrunk", [](PhysicsWorld& w, BodyHandle, ShapeHandle s) {
         // Moves the shape 50 units aside as well as shrinking it, so nothing is left beneath the
         // crate.
         w.SetShape(s, ShapeDesc::Box({0.1f, 0.1f, 0.1f}, {50, -0.5f, 0}));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case destroyed, moved or reshaped its ground, so each case builds its own.
    ResetWorld();
    BodyHandle ground = Body({}, BodyType::Static);
    ShapeHandle slab = world.AddShape(ground, ShapeDesc::Box({100, 1, 100}, {0, -0.5f, 0}));
    BodyHandle b = Body({0, 0.5f, 0});
    world.AddShape(b, ShapeDesc::Box({1, 1, 1}));
    Steps(200);
    ASSERT_TRUE(world.IsSleeping(b));
    // One unit of lift is far below the weight of about 9.81. The body wakes but stays on the
    // slab, which lets it fall asleep again for the second half.
    world.AddForce(b, {0, 1, 0});
    EXPECT_FALSE(world.IsSleeping(b));
    Steps(200);
    ASSERT_TRUE(world.IsSleeping(b));
    c.removeSupport(world, ground, slab);
    // Checked before any step, because the call that removes the support must itself do the
    // waking.
    EXPECT_FALSE(world.IsSleeping(b));
    Steps(30);
    // Thirty steps are 0.6 seconds, a free fall of about 1.8 from 0.5, well below the slab's
    // former underside at -1.
    EXPECT_LT(world.GetPose(b).position.y, -0.5f);
  }
}

TEST_F(PhysicsWorldTest, LayersThatDoNotCollidePassThrough) {
  struct Case {
    const char* name;
    bool collide;
    bool changeWhileResting;
  };
  const Case cases[] = {
      {"colliding", true, false},
      {"not colliding", false, false},
      {"switched off under a sleeping body", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w;
    BodyDesc g;
    g.type = BodyType::Static;
    w.AddShape(w.CreateBody(g), ShapeDesc::Box({100, 1, 100}, {0, -0.5f, 0}));
    BodyDesc d;
    d.layer = 5;
    d.pose.position = {0, 2, 0};
    BodyHandle b = w.CreateBody(d);
    w.AddShape(b, ShapeDesc::Box({1, 1, 1}));
    // In the third case the layers still collide while the box lands and falls asleep; they are
    // switched off only after that.
    if (!c.changeWhileResting) w.SetLayerCollision(0, 5, c.collide);
    int enters = 0;
    for (int i = 0; i < 200; ++i) {
      w.Step(kDt);
      // Events belong to a single step, so they are added up after each one. Landing must give
      // exactly one, and the long rest afterwards none.
      enters += int(w.CollisionEvents().size());
    }
    if (c.changeWhileResting) {
      ASSERT_TRUE(w.IsSleeping(b));
      // The layers are given in the opposite order to the call above, as the setting has to hold
      // for both orders. The box is asleep, so the change must also wake it and end its existing
      // contact.
      w.SetLayerCollision(5, 0, false);
      for (int i = 0; i < 50; ++i) w.Step(kDt);
      enters = 0;
    }
    EXPECT_FALSE(w.LayersCollide(0, 5) != c.collide);
    EXPECT_EQ(w.LayersCollide(0, 5), w.LayersCollide(5, 0));
    if (c.collide) {
      EXPECT_NEAR(w.GetPose(b).position.y, 0.5f, 0.05f);
      EXPECT_EQ(enters, 1);
    } else {
      EXPECT_LT(w.GetPose(b).position.y, -2.f);
      EXPECT_EQ(enters, 0);
    }
  }
}

// The larger box starts half sunk in the ground and has to be pushed up from 0.5 to 1, hence the
// longer run. The same shape is then turned into a trigger, which must stop carrying the body.
TEST_F(PhysicsWorldTest, ShapeChangesRebuildTheBody) {
  Ground();
  BodyHandle b = Body({0, 0.5f, 0});
  ShapeHandle s = world.AddShape(b, ShapeDesc::Box({1, 1, 1}));
  Steps(50);
  EXPECT_NEAR(world.GetPose(b).position.y, 0.5f, 0.05f);
  ASSERT_TRUE(world.SetShape(s, ShapeDesc::Box({2, 2, 2})));
  Steps(100);
  EXPECT_NEAR(world.GetPose(b).position.y, 1.f, 0.05f);
  // With only a trigger left nothing holds the body up.
  ShapeDesc t = ShapeDesc::Box({2, 2, 2});
  t.isTrigger = true;
  ASSERT_TRUE(world.SetShape(s, t));
  Steps(50);
  EXPECT_LT(world.GetPose(b).position.y, -1.f);
}

// The hull's pose origin lies in its base, so at rest the pose is at 0 although the centre of mass
// is 0.375 higher. The capsule lies on its side, so its centre rests one radius up, at 0.5.
TEST_F(PhysicsWorldTest, ConvexHullAndCapsuleRestOnTheirSurfaces) {
  Ground();
  // A square pyramid, apex up: its base sits on the ground.
  std::vector<Vector3> pyramid = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {0, 1.5f, 0}};
  BodyHandle hull = Body({0, 1, 0});
  world.AddShape(hull, ShapeDesc::Hull(pyramid));
  EXPECT_NEAR(world.GetCenterOfMass(hull).y, 1.5f / 4, 1e-4f);  // a pyramid's centroid is a quarter up
  BodyHandle capsule = Body({5, 3, 0});
  world.AddShape(capsule, ShapeDesc::Capsule(0.5f, 3, 0));  // lying along x
  Steps(150);
  EXPECT_NEAR(world.GetPose(hull).position.y, 0.f, 0.03f);
  EXPECT_NEAR(world.GetPose(capsule).position.y, 0.5f, 0.03f);
  Vector3 along = world.GetPose(capsule).rotation * Vector3::right();
  EXPECT_NEAR(std::fabs(along.y), 0, 0.02f);
}

// --- Joints ---

// A rod hanging by its top end, at (0, 9, 0), from a static hook.
struct HangingRod {
  // The rod is 2 long and centred at y = 8, so the local anchor (0, 1, 0) is its top end at y = 9.
  // The rod owns the joint and the hook is the connected body. The hook's underside is at 9.9,
  // which leaves the rod room to swing without hitting it.
  explicit HangingRod(PhysicsWorld& w) {
    BodyDesc h;
    h.type = BodyType::Static;
    h.pose.position = {0, 10, 0};
    hook = w.CreateBody(h);
    w.AddShape(hook, ShapeDesc::Box({0.2f, 0.2f, 0.2f}));
    BodyDesc r;
    r.pose.position = {0, 8, 0};
    rod = w.CreateBody(r);
    w.AddShape(rod, ShapeDesc::Box({0.2f, 2, 0.2f}));
    CharacterJointDesc d;
    d.anchor = {0, 1, 0};
    d.axis = {0, 1, 0};
    d.swingAxis = {1, 0, 0};
    d.swing1Limit = 20;
    d.swing2Limit = 20;
    joint = w.CreateCharacterJoint(rod, hook, d);
  }
  BodyHandle hook, rod;
  JointHandle joint;
};

class JointTest : public PhysicsTestScene {
 protected:
  // The base class holds the world and is constructed first, so the rig can be built from it here.
  HangingRod rig{world};
};

TEST_F(JointTest, HangsAndHoldsTheSwingLimit) {
  ASSERT_TRUE(world.IsValid(rig.joint));
  EXPECT_EQ(world.GetConnectedBody(rig.joint), rig.hook);
  // Strikes the bottom end of the rod, two units below the anchor, hard enough to drive it into
  // the limit.
  world.AddForceAtPosition(rig.rod, {20, 0, 0}, {0, 7, 0}, ForceMode::Impulse);
  float maxTilt = 0;
  for (int i = 0; i < 150; ++i) {
    world.Step(kDt);
    Pose p = world.GetPose(rig.rod);
    maxTilt = std::max(maxTilt, Vector3::Angle(p.rotation * Vector3::up(), Vector3::up()));
    ExpectVecNear(p.position + p.rotation * Vector3{0, 1, 0}, {0, 9, 0}, 0.05f);  // the anchor holds
  }
  // The lower bound proves that the rod swung at all, without which the limit check would mean
  // nothing. The upper one lets the 20 degree limit give by up to 5 degrees on impact.
  EXPECT_GT(maxTilt, 10.f);
  EXPECT_LT(maxTilt, 25.f);
}

// Clearing or destroying the connected body leaves the joint valid but attached to nothing, while
// destroying the joint ends its handle. Each way the rod must come loose.
TEST(JointBreakTest, BreakingTheJointDropsTheRod) {
  struct Case {
    const char* name;
    std::function<void(PhysicsWorld&, HangingRod&)> brk;
    bool jointSurvives;
  };
  const Case cases[] = {
      {"connected body cleared", [](PhysicsWorld& w, HangingRod& r) { w.SetConnectedBody(r.joint, {}); }, true},
      {"joint destroyed", [](PhysicsWorld& w, HangingRod& r) { w.DestroyJoint(r.joint); }, false},
      {"connected body destroyed", [](PhysicsWorld& w, HangingRod& r) { w.DestroyBody(r.hook); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w;
    HangingRod rig(w);
    for (int i = 0; i < 150; ++i) w.Step(kDt);  // long enough to fall asleep if it could
    EXPECT_NEAR(w.GetPose(rig.rod).position.y, 8.f, 0.05f);
    c.brk(w, rig);
    EXPECT_EQ(w.IsValid(rig.joint), c.jointSurvives);
    if (c.jointSurvives) {
      EXPECT_FALSE(w.GetConnectedBody(rig.joint).valid());
    }
    for (int i = 0; i < 50; ++i) w.Step(kDt);
    // One second of free fall is about 4.9, which takes the rod from 8 to roughly 3.1.
    EXPECT_LT(w.GetPose(rig.rod).position.y, 4.f);
  }
}

// Destroying the owner destroys the joint too, unlike destroying the connected body, which only
// detaches it.
TEST_F(JointTest, ReconnectingAndDestroyingTheOwnerAreClean) {
  Steps(10);
  world.SetConnectedBody(rig.joint, {});
  Steps(10);
  float dropped = world.GetPose(rig.rod).position.y;
  EXPECT_LT(dropped, 8.f);
  // Reconnecting takes the anchor from where the bodies are now: the rod stays put.
  world.SetConnectedBody(rig.joint, rig.hook);
  // The rod has been falling for ten steps; without clearing that speed it would tug at the new
  // joint and move off the height being checked.
  world.SetVelocity(rig.rod, {});
  Steps(50);
  EXPECT_NEAR(world.GetPose(rig.rod).position.y, dropped, 0.05f);
  world.DestroyBody(rig.rod);
  EXPECT_FALSE(world.IsValid(rig.joint));
  // Steps on after the rod is gone, so that a constraint still registered for it would come to
  // light.
  Steps(5);
}

// --- Handles, bad input, determinism ---

TEST_F(PhysicsWorldTest, StaleHandlesAreRefused) {
  BodyHandle old = Body({0, 0, 0});
  ShapeHandle oldShape = world.AddShape(old, ShapeDesc::Box({1, 1, 1}));
  world.DestroyBody(old);
  EXPECT_FALSE(world.IsValid(old));
  EXPECT_FALSE(world.IsValid(oldShape));
  EXPECT_EQ(world.BodyCount(), 0);

  BodyHandle fresh = Body({5, 5, 5});  // reuses the slot
  world.AddShape(fresh, ShapeDesc::Box({1, 1, 1}));
  // Same slot but a new generation: the index matches while the handles differ, and this is how
  // the old handle is recognised as stale.
  EXPECT_EQ(fresh.index, old.index);
  EXPECT_NE(fresh, old);
  log.Clear();
  world.SetPose(old, {{0, 0, 0}, {}});
  world.RemoveShape(oldShape);
  EXPECT_TRUE(log.Contains("SetPose: invalid or destroyed body handle"));
  EXPECT_TRUE(log.Contains("RemoveShape: invalid or removed shape handle"));
  // The refused SetPose must not reach the new body in the same slot, so its position is compared
  // with no tolerance. Reading through the stale handle gives a zero position.
  ExpectVecNear(world.GetPose(fresh).position, {5, 5, 5}, 0);
  ExpectVecNear(world.GetPose(old).position, {}, 0);
  EXPECT_FALSE(world.IsValid(BodyHandle{}));
}

// A refused call must log an error and leave the body as it was. Messages are matched as
// substrings, so some rows give only the method name and others the full reason.
TEST_F(PhysicsWorldTest, BadInputIsRefusedWithAnError) {
  // NaN makes every ordered comparison false, so a check such as "dt <= 0" would let it through.
  // It therefore gets its own rows beside the zero and negative values.
  const float nan = std::nanf("");
  struct Case {
    const char* name;
    std::function<void(PhysicsWorld&, BodyHandle)> call;
    const char* message;
  };
  const Case cases[] = {
      {"NaN pose", [=](PhysicsWorld& w, BodyHandle b) { w.SetPose(b, {{nan, 0, 0}, {}}); }, "SetPose: pose is not finite"},
      {"zero rotation", [](PhysicsWorld& w, BodyHandle b) { w.MoveRotation(b, {0, 0, 0, 0}); }, "MoveRotation"},
      {"NaN force", [=](PhysicsWorld& w, BodyHandle b) { w.AddForce(b, {0, nan, 0}); }, "AddForce: force is not finite"},
      {"NaN velocity", [=](PhysicsWorld& w, BodyHandle b) { w.SetVelocity(b, {nan, 0, 0}); }, "SetVelocity"},
      {"negative mass", [](PhysicsWorld& w, BodyHandle b) { w.SetMass(b, -1); }, "SetMass: mass must be positive"},
      {"layer out of range", [](PhysicsWorld& w, BodyHandle b) { w.SetLayer(b, 40); }, "SetLayer: layer must be 0..31"},
      {"capsule axis", [](PhysicsWorld& w, BodyHandle b) { EXPECT_FALSE(w.AddShape(b, ShapeDesc::Capsule(1, 2, 3))); },
       "capsule axis must be 0, 1 or 2"},
      {"empty hull", [](PhysicsWorld& w, BodyHandle b) { EXPECT_FALSE(w.AddShape(b, ShapeDesc::Hull({}))); },
       "convex hull has no points"},
      {"NaN box", [=](PhysicsWorld& w, BodyHandle b) { EXPECT_FALSE(w.AddShape(b, ShapeDesc::Box({1, nan, 1}))); },
       "box size is not finite"},
      {"zero ray",
       [](PhysicsWorld& w, BodyHandle) {
         ShapeHit h;
         EXPECT_FALSE(w.Raycast({}, {}, 10, kAllLayers, h));
       },
       "ray direction is zero"},
      {"zero step", [](PhysicsWorld& w, BodyHandle) { w.Step(0); }, "Step: time step must be positive"},
      {"NaN step", [=](PhysicsWorld& w, BodyHandle) { w.Step(nan); }, "Step: time step must be positive"},
      {"self joint", [](PhysicsWorld& w, BodyHandle b) { EXPECT_FALSE(w.CreateCharacterJoint(b, b, {})); },
       "cannot connect a body to itself"},
      {"bad layer pair", [](PhysicsWorld& w, BodyHandle) { w.SetLayerCollision(-1, 3, false); }, "SetLayerCollision"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w;
    BodyDesc d;
    d.pose.position = {1, 2, 3};
    // Without gravity the body has no reason to move, so its position after the step can be
    // compared exactly.
    d.useGravity = false;
    BodyHandle b = w.CreateBody(d);
    w.AddShape(b, ShapeDesc::Box({1, 1, 1}));
    log.Clear();
    c.call(w, b);
    EXPECT_TRUE(log.Contains(c.message)) << c.message;
    // A bad value that was stored despite the error would show up in the pose once the step
    // integrates it.
    w.Step(kDt);
    ExpectVecNear(w.GetPose(b).position, {1, 2, 3}, 0);
    EXPECT_FLOAT_EQ(w.GetMass(b), 1.f);
    EXPECT_EQ(w.GetLayer(b), 0);
  }
}

// Runs the same scene twice in separate worlds and demands bit-for-bit agreement in value, so
// hidden state or an order that depends on addresses would show up as a difference.
TEST_F(PhysicsWorldTest, SameCallsGiveTheSameResult) {
  auto run = [] {
    PhysicsWorld w;
    BodyDesc g;
    g.type = BodyType::Static;
    w.AddShape(w.CreateBody(g), ShapeDesc::Box({100, 1, 100}, {0, -0.5f, 0}));
    std::vector<BodyHandle> bodies;
    for (int i = 0; i < 20; ++i) {
      BodyDesc d;
      // Offsets repeating every 4 and every 3 bodies stagger the column, and the varied angles
      // make the pieces tumble and collide. Tidy stacks would exercise far less of the contact
      // solving.
      d.pose = {{float(i % 4) * 0.7f, 1.f + float(i) * 1.1f, float(i % 3) * 0.6f}, Quaternion::Euler(float(i) * 17, float(i) * 31, 0)};
      BodyHandle b = w.CreateBody(d);
      w.AddShape(b, i % 2 ? ShapeDesc::Box({1, 0.5f, 0.8f}) : ShapeDesc::Sphere(0.4f));
      bodies.push_back(b);
    }
    std::vector<float> out;
    for (int s = 0; s < 150; ++s) {
      // Pushes one body per step in turn, so step 23 pushes body 3. The fixed world point (0, 1,
      // 0) is mostly off centre, so the push adds spin as well.
      w.AddForceAtPosition(bodies[size_t(s % 20)], {3, 0, 1}, {0, 1, 0});
      w.Step(kDt);
      // Recording the event count of each step catches runs that differ on the way even if they
      // end alike. The result holds 150 counts and 20 * 7 pose values, 290 floats.
      out.push_back(float(w.CollisionEvents().size()));
    }
    for (BodyHandle b : bodies) {
      Pose p = w.GetPose(b);
      out.insert(out.end(), {p.position.x, p.position.y, p.position.z, p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w});
    }
    return out;
  };
  EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace ih
