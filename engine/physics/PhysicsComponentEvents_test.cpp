// Trigger and collision callbacks through the components: who hears them, when, and what they carry.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <regex>
#include <string>

#include "engine/physics/testing/ComponentScene.h"

namespace ih {
namespace {

// Adds a compact way to check event order: a run of steps becomes a string with one letter per
// step, which a regular expression can then judge.
class PhysicsComponentEventsTest : public ComponentScene {
 public:
  // One letter per step for what `r` heard about `other`: E, S, X, '.' for nothing, '!' for more than one.
  std::string Timeline(ContactRecorder& r, const std::string& other, int steps,
                       const std::function<void(int)>& beforeStep = {}) {
    std::string line;
    for (int i = 0; i < steps; ++i) {
      if (beforeStep) beforeStep(i);
      // Remembers where the recorder stood, so that only entries added by this one step are looked
      // at.
      size_t from = r.entries.size();
      Steps(1);
      char c = '.';
      for (size_t k = from; k < r.entries.size(); ++k) {
        if (r.entries[k].other != other) continue;
        // The first event sets the letter and a further one turns it into '!', which then stays.
        // An enter and a stay in the same step thus read as '!', not as 'S'.
        c = c == '.' ? r.entries[k].kind : '!';
      }
      line += c;
    }
    return line;
  }
  // regex_match must cover the whole line, so stray events before or after the pattern fail it.
  static bool Matches(const std::string& line, const char* pattern) { return std::regex_match(line, std::regex(pattern)); }
};

TEST_F(PhysicsComponentEventsTest, PassingThroughATriggerGivesEnterAStayEveryStepAndOneExit) {
  struct Scene {
    ContactRecorder* listener;  // on the side under test
    std::string other;          // name of the collider it should hear about
    // Left empty when gravity alone moves the scene.
    std::function<void(int)> beforeStep;
  };
  struct Case {
    const char* name;
    // Builders run inside the loop, after the case's own world exists, so their objects land in
    // that world.
    std::function<Scene(PhysicsComponentEventsTest&)> build;
  };
  const Case cases[] = {
      {"static zone hears a falling ball",
       [](PhysicsComponentEventsTest& t) {
         // The zone spans y 2 to 4, so the 0.25 ball touches it while its centre falls from 4.25
         // to 1.75.
         GameObject* zone = t.Object("Zone", {0, 3, 0});
         t.Box(zone, {2, 2, 2}, {}, true);
         GameObject* ball = t.Object("Ball", {0, 6, 0});
         t.Ball(ball, 0.25f);
         t.With<Rigidbody>(ball);
         return Scene{t.With<ContactRecorder>(zone), "Ball", {}};
       }},
      {"the ball hears the zone",
       [](PhysicsComponentEventsTest& t) {
         GameObject* zone = t.Object("Zone", {0, 3, 0});
         t.Box(zone, {2, 2, 2}, {}, true);
         GameObject* ball = t.Object("Ball", {0, 6, 0});
         t.Ball(ball, 0.25f);
         t.With<Rigidbody>(ball);
         // Same scene as before, but now the moving side listens.
         return Scene{t.With<ContactRecorder>(ball), "Zone", {}};
       }},
      {"a body hears the trigger on its child",
       [](PhysicsComponentEventsTest& t) {
         // The post's near face is at x 1.5, so the sensor of radius 2 reaches it while the height
         // gap to the post is under about 1.32: from y 4.82 down to 1.18. The solid ball of radius
         // 0.25 passes by without touching.
         t.Box(t.Object("Post", {2, 3, 0}), {1, 1, 1});
         GameObject* body = t.Object("Body", {0, 8, 0});
         t.Ball(body, 0.25f);
         t.With<Rigidbody>(body);
         t.Ball(t.Object("Sensor", {0, 8, 0}, body), 2, true);
         return Scene{t.With<ContactRecorder>(body), "Post", {}};
       }},
      {"the child with the trigger hears it too",
       [](PhysicsComponentEventsTest& t) {
         t.Box(t.Object("Post", {2, 3, 0}), {1, 1, 1});
         GameObject* body = t.Object("Body", {0, 8, 0});
         t.Ball(body, 0.25f);
         t.With<Rigidbody>(body);
         GameObject* sensor = t.Object("Sensor", {0, 8, 0}, body);
         t.Ball(sensor, 2, true);
         // Listens on the child this time, so an event has to reach both the trigger's own object
         // and the body above it.
         return Scene{t.With<ContactRecorder>(sensor), "Post", {}};
       }},
      {"a body hears a static trigger touching its child's solid collider",
       [](PhysicsComponentEventsTest& t) {
         t.Box(t.Object("Zone", {0, 3, 0}), {2, 2, 2}, {}, true);
         GameObject* body = t.Object("Body", {0, 7, 0});
         // The body has no collider of its own; what touches the zone is the wheel on its child.
         t.With<Rigidbody>(body);
         t.Ball(t.Object("Wheel", {0, 6, 0}, body), 0.25f);
         return Scene{t.With<ContactRecorder>(body), "Zone", {}};
       }},
      {"kinematic trigger swept past a static box",
       [](PhysicsComponentEventsTest& t) {
         GameObject* post = t.Object("Post", {0, 0, 0});
         t.Box(post, {1, 1, 1});
         GameObject* blade = t.Object("Blade", {-4, 0, 0});
         t.Box(blade, {1, 1, 1}, {}, true);
         auto* rb = t.With<Rigidbody>(blade);
         rb->isKinematic = true;
         // Both boxes are 1 wide, so they overlap while the blade's x is between -1 and 1, roughly
         // steps 30 to 50 at 0.1 a step. The 120 steps end at x 8, well clear of the post.
         return Scene{t.With<ContactRecorder>(post), "Blade",
                      [rb](int i) { rb->MovePosition({-4 + 0.1f * float(i + 1), 0, 0}); }};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case keeps colliders of earlier cases from being heard.
    World fresh;
    Scene s = c.build(*this);
    std::string line = Timeline(*s.listener, s.other, 120, s.beforeStep);
    // Wants one enter, at least one stay, one exit and then at least one quiet step, with no gap
    // in between: "..ESSX." passes, while "E.SX." and "ES!." fail.
    EXPECT_TRUE(Matches(line, "\\.*ES+X\\.+")) << line;
  }
}

TEST_F(PhysicsComponentEventsTest, LeavingTheSimulationWhileInsideGivesOneExit) {
  struct Case {
    const char* name;
    std::function<void(GameObject& zone, GameObject& ball)> act;
    bool zoneHears, ballHears;  // who gets the exit
    int afterSteps;             // steps until it arrives: 0 during the same frame
  };
  const Case cases[] = {
      {"ball destroyed", [](GameObject&, GameObject& b) { Destroy(&b); }, true, false, 0},
      {"ball destroyed at once", [](GameObject&, GameObject& b) { DestroyImmediate(&b); }, true, false, 0},
      {"ball's collider destroyed", [](GameObject&, GameObject& b) { Destroy(b.GetComponent<Collider>()); }, true, false, 0},
      {"ball deactivated", [](GameObject&, GameObject& b) { b.SetActive(false); }, true, false, 1},
      {"ball's collider disabled", [](GameObject&, GameObject& b) { b.GetComponent<Collider>()->set_enabled(false); },
       true, true, 1},
      {"ball disabled, then destroyed before the step",
       [](GameObject&, GameObject& b) {
         b.GetComponent<Collider>()->set_enabled(false);
         Destroy(&b);
       },
       true, false, 0},
      {"zone's collider disabled", [](GameObject& z, GameObject&) { z.GetComponent<Collider>()->set_enabled(false); },
       true, true, 1},
      {"zone deactivated", [](GameObject& z, GameObject&) { z.SetActive(false); }, false, true, 1},
      {"zone destroyed", [](GameObject& z, GameObject&) { Destroy(&z); }, false, true, 0},
      {"ball loses its body and so stops counting", [](GameObject&, GameObject& b) { Destroy(b.GetComponent<Rigidbody>()); },
       true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World fresh;
    Ground();
    // The zone reaches from y -0.5 to 2.5, so the ball, resting on the ground at 0.5, is inside
    // from the first step.
    GameObject* zone = Object("Zone", {0, 1, 0});
    Box(zone, {3, 3, 3}, {}, true);
    // A Ref tests false once its target is destroyed, which the counting below relies on.
    Ref<ContactRecorder> zoneEars = With<ContactRecorder>(zone);
    GameObject* ball = Object("Ball", {0, 0.5f, 0});
    Box(ball, {1, 1, 1});
    With<Rigidbody>(ball);
    Ref<ContactRecorder> ballEars = With<ContactRecorder>(ball);
    Steps(10);
    ASSERT_EQ(zoneEars->Count('E'), 1);
    // Ten steps give one enter and then a stay for each of the other nine.
    ASSERT_EQ(zoneEars->Count('S'), 9);
    ASSERT_EQ(ballEars->Count('E'), 1);
    // A destroyed side's recorder goes with it, so count as we go.
    int zoneExits = 0, ballExits = 0;
    // A recorder that is gone is skipped, so its total keeps the last value read.
    auto count = [&] {
      if (zoneEars) zoneExits = zoneEars->Count('X');
      if (ballEars) ballExits = ballEars->Count('X');
    };

    c.act(*zone, *ball);
    // Lets deferred destruction take effect while no physics step runs, which separates exits sent
    // at the end of the frame from those that wait for a step.
    World::Current().Tick(1e-3f);  // to the end of the frame, no step
    count();
    EXPECT_EQ(zoneExits, c.zoneHears && c.afterSteps == 0 ? 1 : 0);
    // Gives late exits time to arrive and would also show a second one.
    Steps(5);
    count();
    EXPECT_EQ(zoneExits, c.zoneHears ? 1 : 0);
    EXPECT_EQ(ballExits, c.ballHears ? 1 : 0);
    if (zoneEars) {
      // Nothing may follow the exit. A zone that was deactivated hears no exit, so its last entry
      // is still a stay.
      EXPECT_EQ(zoneEars->entries.back().kind, c.zoneHears ? 'X' : 'S');
      EXPECT_EQ(zoneEars->Count('E'), 1);
    }
  }
}

TEST_F(PhysicsComponentEventsTest, CollisionEnterReportsTheRelativeVelocityToBothSides) {
  const float g = 9.81f, h = 3;
  GameObject* ground = Ground();
  auto* groundEars = With<ContactRecorder>(ground);
  // The ball's radius is 0.5, so its lowest point starts exactly `h` above the ground at y 0.
  GameObject* body = Object("Body", {0, h + 0.5f, 0});
  auto* rb = With<Rigidbody>(body);
  GameObject* ball = Object("Ball", {0, h + 0.5f, 0}, body);  // the collider on a child of the body
  Collider* ballCollider = Ball(ball, 0.5f);
  auto* ballEars = With<ContactRecorder>(ball);
  auto* bodyEars = With<ContactRecorder>(body);
  Steps(200);  // lands, bounces a little, sleeps: one enter
  // The sizes are asserted first because element 0 of each list is read below.
  ASSERT_EQ(groundEars->collisions.size(), 1u);
  ASSERT_EQ(ballEars->collisions.size(), 1u);
  ASSERT_EQ(bodyEars->collisions.size(), 1u);
  // The speed after falling 3 units is sqrt(2 * 9.81 * 3), about 7.67. The check below allows one
  // step of gravity, g * kStep, since speed grows in steps.
  float v = std::sqrt(2 * g * h);

  const Collision& atBall = ballEars->collisions[0];
  EXPECT_EQ(atBall.collider, ground->GetComponent<Collider>());
  EXPECT_EQ(atBall.rigidbody, nullptr);
  EXPECT_EQ(&atBall.gameObject(), ground);
  EXPECT_EQ(&atBall.transform(), &ground->transform());
  // The ground comes up at the ball.
  EXPECT_NEAR(atBall.relativeVelocity.y, v, g * kStep);
  EXPECT_NEAR(atBall.relativeVelocity.x, 0, 1e-3f);
  ASSERT_EQ(atBall.contactCount(), 1);
  // Normals point towards the receiver, so the ball gets one pointing up and the ground, further
  // down, one pointing down.
  EXPECT_NEAR(atBall.GetContact(0).normal.y, 1, 1e-3f);
  EXPECT_NEAR(atBall.GetContact(0).point.y, 0, 0.05f);
  EXPECT_EQ(atBall.GetContact(0).thisCollider, ballCollider);

  // The body hears the same impact as its child that carries the collider.
  EXPECT_NEAR(bodyEars->collisions[0].relativeVelocity.y, atBall.relativeVelocity.y, 1e-6f);

  const Collision& atGround = groundEars->collisions[0];
  EXPECT_EQ(atGround.collider, ballCollider);
  EXPECT_EQ(atGround.rigidbody, rb);
  // From the ground's side the object is the child with the collider, while the transform is that
  // of its body.
  EXPECT_EQ(&atGround.gameObject(), ball);
  EXPECT_EQ(&atGround.transform(), &body->transform());
  EXPECT_NEAR(atGround.relativeVelocity.y, -atBall.relativeVelocity.y, 1e-6f);
  EXPECT_NEAR(atGround.GetContact(0).normal.y, -1, 1e-3f);
}

// Destroys or switches off what it touches, to prove delivery survives it.
class Wrecker : public Behaviour {
 public:
  std::function<void(Collider&)> onEnter;
  void OnTriggerEnter(Collider& c) override {
    if (onEnter) onEnter(c);
  }
  // Routes solid hits into the same function as triggers, so one table of cases covers both.
  void OnCollisionEnter(Collision& c) override {
    if (onEnter) onEnter(*c.collider);
  }
};

// Whatever a callback does, nobody hears an exit without its enter or keeps an enter without its exit.
TEST_F(PhysicsComponentEventsTest, CallbacksMayDestroyOrDeactivateWhileBeingDelivered) {
  // An action runs inside a callback, while other events of the same step are still to be
  // delivered. The counts say what the remaining listeners may still hear.
  struct Case {
    const char* name;
    bool trigger;
    bool onFirstBall;  // the wrecker sits on the first ball instead of the zone
    std::function<void(Collider& other, GameObject& zone)> act;
    int zoneEnters;  // heard by the recorder after the wrecker on the zone
    int ballEnters;  // heard on all balls together
  };
  const Case cases[] = {
      {"nothing happens", true, false, [](Collider&, GameObject&) {}, 3, 3},
      {"zone destroys its visitors at once", true, false,
       [](Collider& o, GameObject&) { DestroyImmediate(&o.gameObject()); }, 0, 0},
      {"zone deactivates its visitors", true, false, [](Collider& o, GameObject&) { o.gameObject().SetActive(false); },
       0, 0},
      {"zone deactivates itself on its first visitor", true, false, [](Collider&, GameObject& z) { z.SetActive(false); },
       0, 0},
      // The zone's recorder goes with the zone before it can be read.
      {"first visitor destroys the zone at once", true, true, [](Collider&, GameObject& z) { DestroyImmediate(&z); }, 0,
       0},
      {"solid block", false, false, [](Collider&, GameObject&) {}, 3, 3},
      {"solid block destroys what hits it", false, false,
       [](Collider& o, GameObject&) { DestroyImmediate(&o.gameObject()); }, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World fresh;
    GameObject* zone = Object("Zone", {0, 0, 0});
    Box(zone, {6, 1, 1}, {}, c.trigger);
    // Added before the recorder, so on the zone the wrecker acts first and the recorder shows what
    // delivery does afterwards.
    Wrecker* wrecker = c.onFirstBall ? nullptr : With<Wrecker>(zone);
    Ref<ContactRecorder> zoneEars = With<ContactRecorder>(zone);
    // Slot 0 is the zone and slots 1 to 3 are the balls.
    std::vector<Ref<ContactRecorder>> ears{zoneEars};
    for (int i = 0; i < 3; ++i) {  // three balls arrive in the same step
      // The balls sit at x -2, 0 and 2, over a zone that spans -3 to 3. Their undersides are 0.15
      // above its top at 0.5, which a speed of 10 covers in about 0.015 s, for all three alike.
      GameObject* ball = Object("Ball" + std::to_string(i), {float(i) * 2 - 2, 0.9f, 0});
      Ball(ball, 0.25f);
      With<Rigidbody>(ball)->set_velocity({0, -10, 0});
      // Only the first ball gets the wrecker, and again ahead of its recorder.
      if (!wrecker) wrecker = With<Wrecker>(ball);
      ears.push_back(With<ContactRecorder>(ball));
    }
    wrecker->onEnter = [&c, zone](Collider& o) { c.act(o, *zone); };
    // These totals outlive the recorders; a slot stays 0 if its recorder is gone before the first
    // read.
    std::vector<int> enters(ears.size()), exits(ears.size());
    for (int step = 0; step < 40; ++step) {  // the balls fall through and leave
      Steps(1);
      // Read after each step because a recorder may vanish during the next one. Trigger enters 'E'
      // and collision enters 'C' are added up, so solid and trigger cases share the same expected
      // numbers.
      for (size_t k = 0; k < ears.size(); ++k)
        if (ears[k]) enters[k] = ears[k]->Count('E') + ears[k]->Count('C'), exits[k] = ears[k]->Count('X');
    }
    EXPECT_EQ(enters[0], c.zoneEnters);
    EXPECT_EQ(enters[1] + enters[2] + enters[3], c.ballEnters);
    // Exits are matched with enters in the trigger cases only, and just for the recorders that
    // survived.
    for (size_t k = 0; c.trigger && k < ears.size(); ++k) {
      if (ears[k]) {
        EXPECT_EQ(enters[k], exits[k]) << k;
      }
    }
  }
}

}  // namespace
}  // namespace ih
