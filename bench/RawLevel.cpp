/*
 * Builds a physics world and a crowd from a plain setup record, then advances both in fixed steps
 * as a reference cost. The constructor turns fixed boxes, enemy bodies and shots into collision
 * objects and gives the crowd one agent per body, so a body and its agent share an index
 * throughout. Frame() banks time and hands whole steps to Step(), which runs the crowd first,
 * steers bodies towards their agents, moves the shots and only then steps physics. The counting
 * methods just read the state the last step left.
 */
#include "bench/RawLevel.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <vector>

#include "bench/RawCrowd.h"

namespace ih::bench {

namespace {

constexpr float kStep = 0.02f;

// Drops straight through to Bullet's vector, with no change of axes or scale.
btVector3 Bt(Vector3 v) { return {v.x, v.y, v.z}; }

// As the physics layer turns a drag into Bullet's damping: one step of dt gives v *= 1 / (1 + drag dt).
btScalar Damping(float drag) {
  if (drag <= 0.f) return 0;
  // Bullet multiplies velocity by (1 - damping)^dt, so the per-step factor is raised to 1/dt
  // first. With drag 1 the factor is 1/1.02, the damping about 0.63, and a 0.02 s step gives back
  // 1/1.02. The match holds only for steps of kStep.
  return btScalar(1) - std::pow(btScalar(1) / (btScalar(1) + drag * kStep), btScalar(1) / kStep);
}

}  // namespace

struct RawLevel::Impl {
  struct Shot {
    btCollisionObject object;
    btVector3 start, direction;
    float range = 0.f, speed = 0.f;
  };

  explicit Impl(const RawLevelSetup& setup) : setup(setup), shotShape(setup.shotRadius) {
    world.setGravity(btVector3(0, -9.81f, 0));
    for (const RawLevelSetup::StaticBox& s : setup.statics) {
      shapes.push_back(std::make_unique<btBoxShape>(Bt(s.size * 0.5f)));
      btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shapes.back().get());
      info.m_startWorldTransform = btTransform(btQuaternion(s.rotation.x, s.rotation.y, s.rotation.z, s.rotation.w), Bt(s.center));
      statics.push_back(std::make_unique<btRigidBody>(info));
      world.addRigidBody(statics.back().get());
    }
    std::vector<Vector3> starts;
    std::vector<NavAgentParams> params;
    for (const RawLevelSetup::Body& b : setup.bodies) {
      // One shape per kind (soldier, mech), shared as the bodies made from one template share theirs.
      btCompoundShape*& compound = kinds[b.box ? 1 : 0];
      // The first body of a kind fixes the shape's size and centre; later ones of that kind reuse
      // it whatever their own setup says.
      if (!compound) {
        // Bullet's capsule height leaves out the two caps: full height 2 with radius 0.5 passes 1.
        // The clamp turns a capsule shorter than its diameter into a sphere.
        btCollisionShape* child = b.box ? static_cast<btCollisionShape*>(new btBoxShape(Bt(b.size * 0.5f)))
                                        : new btCapsuleShape(b.size.x, std::fmax(0.f, b.size.y - 2.f * b.size.x));
        shapes.emplace_back(child);
        auto made = std::make_unique<btCompoundShape>();
        // A Bullet body's origin is its centre of mass, so the compound is what lets the collider
        // sit above it. It doesn't own its child, hence both go into `shapes`.
        made->addChildShape(btTransform(btQuaternion::getIdentity(), Bt(b.center)), child);
        compound = made.get();
        shapes.push_back(std::move(made));
      }
      btVector3 inertia(0, 0, 0);
      compound->calculateLocalInertia(b.mass, inertia);
      btRigidBody::btRigidBodyConstructionInfo info(b.mass, nullptr, compound, inertia);
      info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), Bt(b.position));
      auto body = std::make_unique<btRigidBody>(info);
      body->setAngularFactor(btVector3(0, 1, 0));  // rotation about x and z frozen
      body->setDamping(Damping(b.drag), Damping(b.angularDrag));
      body->setSleepingThresholds(0.1f, 0.1f);
      world.addRigidBody(body.get());
      bodies.push_back(std::move(body));
      starts.push_back(b.agentStart);
      params.push_back(b.agent);
    }
    poses.resize(bodies.size());
    if (setup.mesh) crowd = std::make_unique<RawCrowd>(setup.mesh, starts, params);
    shots.reserve(setup.shots.size());
    for (const RawLevelSetup::Shot& s : setup.shots) {
      shots.push_back(std::make_unique<Shot>());
      Shot& shot = *shots.back();
      shot.start = Bt(s.start);
      shot.direction = Bt(s.direction);
      shot.range = s.range;
      shot.speed = setup.shotSpeed;
      shot.object.setCollisionShape(&shotShape);
      // Moved by hand and reporting contacts without pushing anything; Step() also recognises
      // shots by the no-response flag.
      shot.object.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      shot.object.setWorldTransform(btTransform(btQuaternion::getIdentity(), shot.start));
      shot.object.setActivationState(DISABLE_DEACTIVATION);
      world.addCollisionObject(&shot.object, btBroadphaseProxy::SensorTrigger, btBroadphaseProxy::AllFilter);
    }
  }
  // The world keeps raw pointers, and the members declared after it are destroyed before it, so
  // everything is taken out first.
  ~Impl() {
    for (auto& s : shots) world.removeCollisionObject(&s->object);
    for (auto& b : bodies) world.removeRigidBody(b.get());
    for (auto& b : statics) world.removeRigidBody(b.get());
  }

  // A copy, but its `mesh` is still a borrowed pointer that must outlive the crowd.
  RawLevelSetup setup;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btSphereShape shotShape;
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  btCompoundShape* kinds[2] = {};
  std::vector<std::unique_ptr<btRigidBody>> statics;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<std::unique_ptr<Shot>> shots;
  std::vector<btTransform> poses;
  std::unique_ptr<RawCrowd> crowd;
};

RawLevel::RawLevel(const RawLevelSetup& setup) : impl_(std::make_unique<Impl>(setup)) {}
RawLevel::~RawLevel() = default;

int RawLevel::Frame() {
  accumulator_ += LevelScene::kFrame;
  int steps = 0;
  // The first frame banks 0.0167 s and takes no step; the second reaches 0.0333, takes one and
  // keeps 0.0133. Six frames make five steps, up to rounding.
  while (accumulator_ >= kStep) {
    accumulator_ -= kStep;
    time_ += kStep;
    Step(kStep);
    ++steps;
  }
  return steps;
}

void RawLevel::Step(float dt) {
  Impl& w = *impl_;
  const Vector3 car = LevelScene::CarAt(time_);
  const std::vector<RawLevelSetup::Body>& bodySetups = w.setup.bodies;
  if (w.crowd) {
    for (size_t i = 0; i < w.bodies.size(); ++i) {
      const btVector3& e = w.bodies[i]->getWorldTransform().getOrigin();
      // Each agent aims for the point on its own side of the car, `stop` away: a body due +x of
      // the car with stop 2 is sent to car.x + 2.
      const float angle = std::atan2(e.z() - car.z, e.x() - car.x);
      const float stop = bodySetups[i].stoppingDistance;
      const Vector3 beside{car.x + std::cos(angle) * stop, 0.f, car.z + std::sin(angle) * stop};
      Vector3 onMesh = beside - w.setup.navOffset;
      // The agent's starting height keeps the point within the 2-unit vertical reach of
      // SetDestination's polygon search.
      onMesh.y = bodySetups[i].agentStart.y;
      w.crowd->SetDestination(int(i), onMesh);
    }
    w.crowd->Update(dt);
  }
  for (size_t i = 0; i < w.bodies.size(); ++i) {
    btRigidBody& b = *w.bodies[i];
    const btVector3& e = b.getWorldTransform().getOrigin();
    const btVector3 v = b.getLinearVelocity();
    // Without a crowd the target is the body's own position, so the body takes the braking branch
    // below.
    Vector3 a{e.x(), e.y(), e.z()};
    if (w.crowd) {
      const float* p = w.crowd->Agent(int(i)).npos;
      a = Vector3{p[0], p[1], p[2]} + w.setup.navOffset;
    }
    btVector3 flat(a.x - e.x(), 0, a.z - e.z());
    // Squared distance: a body runs only while its agent is more than 0.5 units away on the ground
    // plane.
    if (flat.length2() > 0.25f) {
      flat.normalize();
      flat *= bodySetups[i].runSpeed;
      // The vertical speed is kept so that gravity still acts on a running body.
      b.setLinearVelocity(btVector3(flat.x(), v.y(), flat.z()));
      // Setting a velocity doesn't wake a sleeping body. The braking branch leaves this out, so
      // bodies that have stopped can fall asleep.
      b.activate();
    } else {
      b.setLinearVelocity(v * 0.7f);
    }
  }
  for (auto& s : w.shots) {
    btTransform t = s->object.getWorldTransform();
    // Moves at the speed from before this step's acceleration: 45 units per second covers 0.9 in
    // the first step, then 45.2 covers 0.904.
    btVector3 next = t.getOrigin() + s->direction * (s->speed * dt);
    s->speed += w.setup.shotAcceleration * dt;
    // A spent shot goes back to its start within the same step, so the number in flight stays
    // constant.
    if ((next - s->start).length() > s->range) {
      next = s->start;
      s->speed = w.setup.shotSpeed;
    }
    t.setOrigin(next);
    s->object.setWorldTransform(t);
  }
  // Zero substeps makes Bullet take one step of exactly dt, bypassing its own time accumulator,
  // since Frame() already does that job.
  w.world.stepSimulation(dt, 0, dt);
  overlaps_ = 0;
  for (int m = 0; m < w.dispatcher.getNumManifolds(); ++m) {
    const btPersistentManifold* manifold = w.dispatcher.getManifoldByIndexInternal(m);
    // A manifold can exist while only the bounding boxes overlap, so those without contact points
    // are skipped.
    if (manifold->getNumContacts() == 0) continue;
    const bool a = manifold->getBody0()->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
    const bool b = manifold->getBody1()->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // Counts touching pairs rather than shots: one shot touching two bodies adds two.
    overlaps_ += a || b;
  }
  for (size_t i = 0; i < w.bodies.size(); ++i) w.poses[i] = w.bodies[i]->getWorldTransform();  // as any game must
}

int RawLevel::bodies() const { return int(impl_->bodies.size()); }

int RawLevel::awakeBodies() const {
  int n = 0;
  for (const auto& b : impl_->bodies) n += b->isActive();
  return n;
}

int RawLevel::moving() const {
  if (!impl_->crowd) return 0;
  int n = 0;
  for (size_t i = 0; i < impl_->bodies.size(); ++i) {
    const float* v = impl_->crowd->Agent(int(i)).vel;
    // Squared horizontal speed, so 0.25 stands for 0.5 units per second.
    n += v[0] * v[0] + v[2] * v[2] > 0.25f;
  }
  return n;
}

}  // namespace ih::bench
