/*
 * Steps small physics scenes and checks which trigger and collision events come out, when they
 * come, and what they carry. Trigger tests mostly build a scene, let TriggerTimeline step it while
 * Letter turns the events of one user pair into a character per step, and match the resulting
 * string against a pattern. Collision tests gather CollisionEvents after the steps instead,
 * because the lists are read per step and an enter seen in one step has to be kept by the test.
 * User pointers are just addresses of local or fixture ints, used as tags to tell shapes apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/testing/PhysicsTestScene.h"

namespace ih {
namespace {

// Fixture that reduces a run of steps to a string, so that order, repetition and gaps in the
// events can be checked with one pattern.
class PhysicsEventsTest : public PhysicsTestScene {
 public:
  // One letter per step for the trigger pair: E(nter), S(tay), X (exit), '.' nothing, '!' more than one.
  std::string TriggerTimeline(void* trigger, void* other, int steps, const std::function<void(int)>& beforeStep = {}) {
    // The callback gets the step index before that step runs, so a pose it sets for index i
    // already shows in character i. The string ends up exactly as long as the number of steps.
    std::string line;
    for (int i = 0; i < steps; ++i) {
      if (beforeStep) beforeStep(i);
      world.Step(kDt);
      line += Letter(trigger, other);
    }
    return line;
  }
  char Letter(void* trigger, void* other) const {
    char c = '.';
    // Both users must match in their own role, so an event with trigger and other swapped leaves a
    // '.' here. A second matching event in the same step gives '!', which none of the patterns
    // accept, so duplicates fail the test instead of being hidden.
    for (const TriggerEvent& e : world.TriggerEvents()) {
      if (e.trigger != trigger || e.other != other) continue;
      if (c != '.') return '!';
      c = e.kind == TriggerEventKind::Enter ? 'E' : (e.kind == TriggerEventKind::Stay ? 'S' : 'X');
    }
    return c;
  }
  // Counts events that carry the user in either role, unlike Letter, so it also catches events
  // with an unexpected partner. An event with the user on both sides still adds only one.
  int TriggerEventsFor(void* user) const {
    int n = 0;
    for (const TriggerEvent& e : world.TriggerEvents()) n += (e.trigger == user || e.other == user);
    return n;
  }
  // regex_match has to cover the whole string, so a stray event at either end of the timeline
  // fails the match.
  static bool Matches(const std::string& line, const char* pattern) { return std::regex_match(line, std::regex(pattern)); }

  // Only the addresses are used, as user pointers; the values play no part. They stay the same
  // across ResetWorld, so each case can reuse them.
  int trigger = 0, other = 0;
  // Set by the build step of the kinematic case so that its beforeStep can move the same body.
  BodyHandle mover;
};

// Three ways for an overlap to begin and end: the other body moves, the trigger is carried by a
// moving body, or a kinematic trigger is swept past.
TEST_F(PhysicsEventsTest, EnterOnceStayWhileInsideExitOnce) {
  struct Case {
    const char* name;
    std::function<void(PhysicsEventsTest&)> build;
    std::function<void(PhysicsEventsTest&, int)> beforeStep;
  };
  const Case cases[] = {
      {"ball falls through a static trigger",
       [](PhysicsEventsTest& t) {
         t.world.AddShape(t.Body({0, 3, 0}, BodyType::Static), Trigger(ShapeDesc::Box({2, 2, 2}), &t.trigger));
         t.world.AddShape(t.Body({0, 6, 0}), Solid(ShapeDesc::Sphere(0.25f), &t.other));
       },
       {}},
      {"trigger carried by a falling body past a static box",
       [](PhysicsEventsTest& t) {
         // The box sits off to the side, spanning x from 1.5 to 2.5. The small solid sphere
         // falling along x = 0 misses it, while the trigger sphere of radius 2 on the same body
         // reaches it.
         t.world.AddShape(t.Body({2, 3, 0}, BodyType::Static), Solid(ShapeDesc::Box({1, 1, 1}), &t.other));
         BodyHandle b = t.Body({0, 8, 0});
         t.world.AddShape(b, ShapeDesc::Sphere(0.25f));
         t.world.AddShape(b, Trigger(ShapeDesc::Sphere(2), &t.trigger));
       },
       {}},
      {"kinematic trigger swept over a static box",
       [](PhysicsEventsTest& t) {
         t.world.AddShape(t.Body({0, 0, 0}, BodyType::Static), Solid(ShapeDesc::Box({1, 1, 1}), &t.other));
         t.mover = t.Body({-4, 0, 0}, BodyType::Kinematic);
         // Both boxes are 1 wide, so they overlap while the centres are within 1 of each other.
         // Moving 0.1 per step from x = -4, the trigger enters after about 30 steps and leaves
         // about 20 steps later, well within the 120 steps.
         t.world.AddShape(t.mover, Trigger(ShapeDesc::Box({1, 1, 1}), &t.trigger));
       },
       [](PhysicsEventsTest& t, int i) { t.world.MovePosition(t.mover, {-4 + 0.1f * float(i + 1), 0, 0}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetWorld();
    c.build(*this);
    std::string line = TriggerTimeline(&trigger, &other, 120, c.beforeStep ? [&](int i) { c.beforeStep(*this, i); }
                                                                           : std::function<void(int)>{});
    // Quiet steps are required at both ends, so the overlap must start after the first step and
    // finish before the last one.
    EXPECT_TRUE(Matches(line, "\\.+ES+X\\.+")) << line;
  }
}

// The sphere starts at the centre of the trigger, so the very first step must give exactly one
// Enter, and its handles can be compared with those returned at creation.
TEST_F(PhysicsEventsTest, EventsCarryUsersShapesAndBodies) {
  BodyHandle tb = Body({0, 3, 0}, BodyType::Static);
  ShapeHandle ts = world.AddShape(tb, Trigger(ShapeDesc::Box({2, 2, 2}), &trigger));
  BodyHandle ob = Body({0, 3, 0});
  ShapeHandle os = world.AddShape(ob, Solid(ShapeDesc::Sphere(0.25f), &other));
  world.Step(kDt);
  ASSERT_EQ(world.TriggerEvents().size(), 1u);
  const TriggerEvent& e = world.TriggerEvents()[0];
  EXPECT_EQ(e.kind, TriggerEventKind::Enter);
  EXPECT_EQ(e.trigger, &trigger);
  EXPECT_EQ(e.other, &other);
  EXPECT_EQ(e.triggerShape, ts);
  EXPECT_EQ(e.otherShape, os);
  EXPECT_EQ(e.triggerBody, tb);
  EXPECT_EQ(e.otherBody, ob);
}

// Table of body type, trigger flag, layer and gap combinations. Each case gets its own world
// without gravity, so the gap changes only through contact response.
TEST_F(PhysicsEventsTest, WhichPairsReport) {
  struct Side {
    BodyType type;
    bool trigger;
  };
  struct Case {
    const char* name;
    Side a, b;
    bool layersCollide;
    int triggerEnters, collisionEnters;
    // Negative values overlap. The second box is centred at y = 1 + gap, so -0.1 puts it at 0.9,
    // with its lower face at 0.4 against the upper face of the first box at 0.5.
    float gap = -0.1f;   // between the faces
    bool hulls = false;  // boxes as convex hulls: Bullet's hull path keeps points for small positive gaps
  };
  const Side staticSolid{BodyType::Static, false}, kinematicSolid{BodyType::Kinematic, false},
      dynamicSolid{BodyType::Dynamic, false}, staticTrigger{BodyType::Static, true},
      kinematicTrigger{BodyType::Kinematic, true}, dynamicTrigger{BodyType::Dynamic, true};
  const Case cases[] = {
      {"static / static", staticSolid, staticSolid, true, 0, 0},
      {"static / kinematic", staticSolid, kinematicSolid, true, 0, 0},
      {"kinematic / kinematic", kinematicSolid, kinematicSolid, true, 0, 0},
      {"static / dynamic", staticSolid, dynamicSolid, true, 0, 1},
      {"kinematic / dynamic", kinematicSolid, dynamicSolid, true, 0, 1},
      {"static / dynamic, layers off", staticSolid, dynamicSolid, false, 0, 0},
      {"static trigger / static", staticTrigger, staticSolid, true, 0, 0},
      {"static trigger / static trigger", staticTrigger, staticTrigger, true, 0, 0},
      {"static trigger / kinematic", staticTrigger, kinematicSolid, true, 1, 0},
      {"kinematic trigger / static", kinematicTrigger, staticSolid, true, 1, 0},
      {"static trigger / dynamic trigger", staticTrigger, dynamicTrigger, true, 1, 0},
      {"static trigger / dynamic, layers off", staticTrigger, dynamicSolid, false, 0, 0},
      {"static / dynamic, 1 cm apart", staticSolid, dynamicSolid, true, 0, 0, 0.01f, true},
      {"static trigger / dynamic, 1 cm apart", staticTrigger, dynamicSolid, true, 0, 0, 0.01f, true},
      {"hulls overlapping", staticSolid, dynamicSolid, true, 0, 1, -0.1f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld w;
    w.SetGravity({});
    // The two bodies are put on layers 1 and 2, so this one switch decides whether the pair may
    // meet at all.
    w.SetLayerCollision(1, 2, c.layersCollide);
    int ua = 0, ub = 0;
    std::vector<Vector3> corners;
    // Each bit of i picks the sign on one axis: i = 5 has bits 0 and 2 set and gives (0.5, -0.5,
    // 0.5). The hull therefore has the same size as the unit box.
    for (int i = 0; i < 8; ++i) corners.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
    auto add = [&](Side s, Vector3 at, int layer, void* user) {
      BodyDesc d;
      d.type = s.type;
      d.pose.position = at;
      d.layer = layer;
      ShapeDesc shape = c.hulls ? ShapeDesc::Hull(corners) : ShapeDesc::Box({1, 1, 1});
      shape.isTrigger = s.trigger;
      shape.user = user;
      w.AddShape(w.CreateBody(d), shape);
    };
    add(c.a, {0, 0, 0}, 1, &ua);
    add(c.b, {0, 1 + c.gap, 0}, 2, &ub);
    int triggers = 0, collisions = 0;
    // Several steps are run so that a pair reported again while it still touches would push the
    // sum above one. For triggers only Enter is counted, since Stay is expected in the later
    // steps.
    for (int i = 0; i < 3; ++i) {
      w.Step(kDt);
      for (const TriggerEvent& e : w.TriggerEvents()) triggers += e.kind == TriggerEventKind::Enter;
      collisions += int(w.CollisionEvents().size());
    }
    EXPECT_EQ(triggers, c.triggerEnters);
    EXPECT_EQ(collisions, c.collisionEnters);
  }
}

// The box starts inside the trigger and comes to rest on the ground. The run is long enough for it
// to fall asleep, and Stay must still arrive in each step after that.
TEST_F(PhysicsEventsTest, SleepingInsideATriggerKeepsStaying) {
  Ground();
  world.AddShape(Body({0, 1, 0}, BodyType::Static), Trigger(ShapeDesc::Box({3, 3, 3}), &trigger));
  BodyHandle ball = Body({0, 0.5f, 0});
  world.AddShape(ball, Solid(ShapeDesc::Box({1, 1, 1}), &other));
  std::string line = TriggerTimeline(&trigger, &other, 250);
  EXPECT_TRUE(world.IsSleeping(ball));
  EXPECT_TRUE(Matches(line, "ES+")) << line;
}

// Each case ends a running overlap by a change to the world instead of by motion, and must give
// one Exit in the next step and nothing afterwards.
TEST_F(PhysicsEventsTest, RemovalEndsTheOverlapWithOneExit) {
  struct Scene {
    BodyHandle triggerBody, otherBody;
    ShapeHandle triggerShape, otherShape;
  };
  struct Case {
    const char* name;
    std::function<void(PhysicsWorld&, Scene&)> act;
  };
  const Case cases[] = {
      {"other body destroyed", [](PhysicsWorld& w, Scene& s) { w.DestroyBody(s.otherBody); }},
      {"other shape removed", [](PhysicsWorld& w, Scene& s) { w.RemoveShape(s.otherShape); }},
      {"trigger body destroyed", [](PhysicsWorld& w, Scene& s) { w.DestroyBody(s.triggerBody); }},
      {"trigger shape removed", [](PhysicsWorld& w, Scene& s) { w.RemoveShape(s.triggerShape); }},
      {"trigger made solid",
       [](PhysicsWorld& w, Scene& s) {
         ShapeDesc solid = ShapeDesc::Box({3, 3, 3});
         // The user pointer is carried over to the solid shape, so any later trigger event for it
         // would still match the timeline and be noticed.
         solid.user = w.GetShapeUser(s.triggerShape);
         w.SetShape(s.triggerShape, solid);
       }},
      {"moved to a layer that ignores it", [](PhysicsWorld& w, Scene& s) { w.SetLayer(s.otherBody, 7); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetWorld();
    // Layer 7 ignores layer 0, which the last case depends on when it moves the other body there.
    world.SetLayerCollision(0, 7, false);
    Ground();
    Scene s;
    s.triggerBody = Body({0, 1, 0}, BodyType::Static);
    s.triggerShape = world.AddShape(s.triggerBody, Trigger(ShapeDesc::Box({3, 3, 3}), &trigger));
    s.otherBody = Body({0, 0.5f, 0});
    s.otherShape = world.AddShape(s.otherBody, Solid(ShapeDesc::Box({1, 1, 1}), &other));
    // The overlap has to be established first, otherwise there would be no Exit to wait for.
    ASSERT_TRUE(Matches(TriggerTimeline(&trigger, &other, 20), "ES+"));
    c.act(world, s);
    std::string line = TriggerTimeline(&trigger, &other, 10);
    EXPECT_EQ(line, "X.........");
    if (c.name != std::string("moved to a layer that ignores it")) {
      world.Step(kDt);
      // Looks at the trigger's user in both roles, so it also sees events that the timeline leaves
      // out because the partner differs.
      EXPECT_EQ(TriggerEventsFor(&trigger), 0);
    }
  }
}

TEST_F(PhysicsEventsTest, TriggersPushNothing) {
  Ground();
  world.AddShape(Body({0, 20, 0}, BodyType::Static), Trigger(ShapeDesc::Box({4, 4, 4}), &trigger));
  // Falls through the static trigger at free-fall speed...
  BodyHandle faller = Body({0, 25, 0});
  world.AddShape(faller, ShapeDesc::Sphere(0.25f));
  // ...and rests on its solid ball, not on the big trigger it carries.
  BodyHandle carrier = Body({10, 3, 0});
  world.AddShape(carrier, ShapeDesc::Sphere(0.5f));
  world.AddShape(carrier, Trigger(ShapeDesc::Sphere(2), &other));
  Steps(50);
  // Fifty steps make one second, so free fall gives -9.81. By then the ball has dropped about 5
  // units and is in the middle of the trigger, which spans y from 18 to 22; any push from it would
  // show in the speed.
  EXPECT_NEAR(world.GetVelocity(faller).y, -9.81f, 1e-3f);
  Steps(100);
  // The solid ball has radius 0.5, so that is its resting height. If the carried trigger of radius
  // 2 held the body up, it would rest near 2.
  EXPECT_NEAR(world.GetPose(carrier).position.y, 0.5f, 0.03f);
}

TEST_F(PhysicsEventsTest, CollisionEnterReportsTheImpactSpeed) {
  const float g = 9.81f;
  struct Case {
    float height;
    bool ballTakesAFreedSlot;  // its key then sorts before the ground although Bullet saw it later
    bool hull;                 // Bullet's hull path sees the ground a little before impact
  };
  // The corners lie 0.5 from the centre, so the lowest one starts at the same height above the
  // ground as the bottom of the sphere.
  std::vector<Vector3> octahedron = {{0.5f, 0, 0}, {-0.5f, 0, 0}, {0, 0.5f, 0}, {0, -0.5f, 0}, {0, 0, 0.5f}, {0, 0, -0.5f}};
  for (Case c : {Case{0.5f, false, false}, Case{2.f, true, false}, Case{5.f, false, false}, Case{2.f, false, true}}) {
    const float h = c.height;
    SCOPED_TRACE(h);
    ResetWorld();
    BodyHandle freed = Body({50, 50, 0}, BodyType::Static);
    world.AddShape(freed, ShapeDesc::Sphere(0.1f));
    BodyHandle ground = Ground(0, &trigger);
    // The slot is freed only after the ground was created, so the ball and not the ground takes it
    // over.
    if (c.ballTakesAFreedSlot) world.DestroyBody(freed);
    BodyHandle ball = Body({0, h + 0.5f, 0});
    world.AddShape(ball, Solid(c.hull ? ShapeDesc::Hull(octahedron) : ShapeDesc::Sphere(0.5f), &other));
    std::vector<CollisionEvent> events;
    for (int i = 0; i < 300; ++i) {  // long enough to settle and sleep: a resting contact is one enter
      world.Step(kDt);
      events.insert(events.end(), world.CollisionEvents().begin(), world.CollisionEvents().end());
    }
    ASSERT_EQ(events.size(), 1u);
    const CollisionEvent& e = events[0];
    // Which body becomes A follows from the shape keys and not from creation order, so the checks
    // below work for either assignment.
    bool ballIsA = e.bodyA == ball;
    EXPECT_EQ(ballIsA ? e.bodyB : e.bodyA, ground);
    EXPECT_EQ(ballIsA ? e.userA : e.userB, &other);
    EXPECT_EQ(ballIsA ? e.userB : e.userA, &trigger);
    EXPECT_NEAR(e.normal.y, ballIsA ? 1.f : -1.f, 1e-3f);  // from B towards A
    float approach = -Vector3::Dot(e.relativeVelocity, e.normal);
    // A drop from h reaches sqrt(2gh), about 6.26 for h = 2. Stepping can make the speed at
    // contact differ by as much as one step of gravity, hence the tolerance.
    EXPECT_NEAR(approach, std::sqrt(2 * g * h), g * kDt);  // within one step of gravity
    // The ball falls straight down, so the whole relative velocity lies along the normal.
    EXPECT_NEAR(e.relativeVelocity.magnitude(), approach, 1e-3f);
    EXPECT_NEAR(e.point.y, 0, 0.05f);
  }
}

TEST_F(PhysicsEventsTest, RelativeVelocityIsAMinusB) {
  // Hull boxes closing at 5 u/s with a 1.5 cm gap left after a whole step: Bullet sees the contact
  // while still apart, and it must count in that step, before the solver stops them.
  world.SetGravity({});
  std::vector<Vector3> corners;
  for (int i = 0; i < 8; ++i) corners.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
  BodyHandle a = Body({-2, 0, 0});
  world.AddShape(a, ShapeDesc::Hull(corners));
  BodyHandle b = Body({2.015f, 0, 0});
  world.AddShape(b, ShapeDesc::Hull(corners));
  world.SetVelocity(a, {3, 0, 0});
  // The sideways speed along z makes sure that the full relative velocity is reported and not just
  // its part along the normal.
  world.SetVelocity(b, {-2, 0, 1});
  std::vector<CollisionEvent> events;
  for (int i = 0; i < 60 && events.empty(); ++i) {
    world.Step(kDt);
    events.assign(world.CollisionEvents().begin(), world.CollisionEvents().end());
  }
  ASSERT_EQ(events.size(), 1u);
  const CollisionEvent& e = events[0];
  // Velocity of A minus that of B: (3, 0, 0) - (-2, 0, 1) = (5, 0, -1), with the signs reversed if
  // the bodies come in the other order.
  Vector3 expected = e.bodyA == a ? Vector3{5, 0, -1} : Vector3{-5, 0, 1};
  EXPECT_NEAR(e.relativeVelocity.x, expected.x, 1e-3f);
  EXPECT_NEAR(e.relativeVelocity.z, expected.z, 1e-3f);
  // The normal points from B to A, so approaching bodies give a negative product.
  EXPECT_LT(Vector3::Dot(e.relativeVelocity, e.normal), 0.f);
}

TEST_F(PhysicsEventsTest, EachShapeOfACompoundIsItsOwnPair) {
  int left = 0, right = 0;
  // The ground is solid and borrows the address of trigger purely as its tag.
  Ground(0, &trigger);
  BodyHandle plank = Body({0, 1, 0});
  world.AddShape(plank, Solid(ShapeDesc::Box({1, 0.5f, 1}, {-1.5f, 0, 0}), &left));
  world.AddShape(plank, Solid(ShapeDesc::Box({1, 0.5f, 1}, {1.5f, 0, 0}), &right));
  std::vector<void*> touched;
  for (int i = 0; i < 100; ++i) {
    world.Step(kDt);
    for (const CollisionEvent& e : world.CollisionEvents()) {
      EXPECT_TRUE(e.userA == &trigger || e.userB == &trigger);
      touched.push_back(e.userA == &trigger ? e.userB : e.userA);
    }
  }
  // The order in which the two shapes report is not part of the test, so both lists are sorted.
  // Nothing is removed, so a shape that entered twice would make the lists differ.
  std::sort(touched.begin(), touched.end());
  std::vector<void*> expected{&left, &right};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(touched, expected);
}

}  // namespace
}  // namespace ih
