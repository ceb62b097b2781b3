// Turns Bullet's contact manifolds into per-shape-pair trigger and collision events.
#include <algorithm>

#include "engine/physics/PhysicsWorldImpl.h"

namespace ih {
namespace {

btVector3 VelocityAt(const BodyRec& b, const btVector3& p) {
  if (b.type == BodyType::Static) return btVector3(0, 0, 0);
  return b.rb->getVelocityInLocalPoint(p - b.rb->getCenterOfMassPosition());
}

bool KeyLess(const ContactPair& x, const ContactPair& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; }

// Bullet keeps points up to ~2 cm apart. A new solid pair counts once the gap closes within this step;
// an existing one holds while Bullet keeps its points, so resting contacts do not flicker.
constexpr btScalar kTouchSlop = btScalar(1e-3);
constexpr uint64_t kDropped = ~uint64_t(0);

}  // namespace

bool PhysicsWorld::Impl::IsCompound(const btCollisionObject* obj) const {
  int body = obj->getUserIndex();
  return obj->getUserIndex2() < 0 && body >= 0 && body < int(bodies.size()) && bodies[size_t(body)].compound;
}

// Runs after collision detection and before the solver, so velocities are still the approach ones.
void PhysicsWorld::Impl::GatherContacts() {
  nextPairs.clear();
  int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int count = m->getNumContacts();
    if (count == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    // Without a compound on either side every point belongs to the same shape pair: keep the deepest.
    bool perPoint = IsCompound(o0) || IsCompound(o1);
    int first = 0, last = count;
    if (!perPoint) {
      for (int k = 1; k < count; ++k)
        if (m->getContactPoint(k).getDistance() < m->getContactPoint(first).getDistance()) first = k;
      last = first + 1;
    }
    for (int k = first; k < last; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      int s0 = ShapeOf(o0, pt.m_index0), s1 = ShapeOf(o1, pt.m_index1);
      if (s0 < 0 || s1 < 0) continue;
      const ShapeRec& a = shapes[size_t(s0)];
      const ShapeRec& b = shapes[size_t(s1)];
      bool trigger = a.isTrigger || b.isTrigger;
      // A trigger wants real overlap; solid pairs are judged as they enter, below.
      if (trigger && pt.getDistance() > 0) continue;
      ContactPair p;
      uint64_t ka = Key(a, uint32_t(s0)), kb = Key(b, uint32_t(s1));
      if (ka < kb) {
        p.a = ka, p.b = kb, p.shapeA = uint32_t(s0), p.shapeB = uint32_t(s1);
        p.normal = pt.m_normalWorldOnB;
      } else {
        p.a = kb, p.b = ka, p.shapeA = uint32_t(s1), p.shapeB = uint32_t(s0);
        p.normal = -pt.m_normalWorldOnB;
      }
      p.trigger = trigger;
      p.distance = pt.getDistance();
      p.point = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5);
      nextPairs.push_back(p);
    }
  }
  // Deepest point first within a pair, then one entry per pair.
  std::sort(nextPairs.begin(), nextPairs.end(), [](const ContactPair& x, const ContactPair& y) {
    if (x.a != y.a) return x.a < y.a;
    if (x.b != y.b) return x.b < y.b;
    return x.distance < y.distance;
  });
  nextPairs.erase(std::unique(nextPairs.begin(), nextPairs.end(),
                              [](const ContactPair& x, const ContactPair& y) { return x.a == y.a && x.b == y.b; }),
                  nextPairs.end());

  auto trigger = [&](const ContactPair& p, TriggerEventKind kind) {
    bool aIsTrigger = shapes[p.shapeA].isTrigger;
    uint32_t t = aIsTrigger ? p.shapeA : p.shapeB, o = aIsTrigger ? p.shapeB : p.shapeA;
    TriggerEvent e;
    e.kind = kind;
    e.trigger = shapes[t].user;
    e.other = shapes[o].user;
    e.triggerShape = ShapeHandleOf(t);
    e.otherShape = ShapeHandleOf(o);
    e.triggerBody = HandleOf(shapes[t].body);
    e.otherBody = HandleOf(shapes[o].body);
    triggerEvents.push_back(e);
  };
  // False when the pair is not touching yet and must not enter the set.
  auto collision = [&](const ContactPair& p) {
    const ShapeRec& a = shapes[p.shapeA];
    const ShapeRec& b = shapes[p.shapeB];
    btVector3 rel = VelocityAt(bodies[a.body], p.point) - VelocityAt(bodies[b.body], p.point);
    btScalar approach = -rel.dot(p.normal);
    if (p.distance > std::max(approach, btScalar(0)) * stepDt + kTouchSlop) return false;
    CollisionEvent e;
    e.userA = a.user;
    e.userB = b.user;
    e.shapeA = ShapeHandleOf(p.shapeA);
    e.shapeB = ShapeHandleOf(p.shapeB);
    e.bodyA = HandleOf(a.body);
    e.bodyB = HandleOf(b.body);
    e.relativeVelocity = FromBt(rel);
    e.point = FromBt(p.point);
    e.normal = FromBt(p.normal);
    collisionEvents.push_back(e);
    return true;
  };

  size_t i = 0, j = 0;
  bool dropped = false;
  while (i < pairs.size() || j < nextPairs.size()) {
    if (j == nextPairs.size() || (i < pairs.size() && KeyLess(pairs[i], nextPairs[j]))) {
      if (pairs[i].trigger) trigger(pairs[i], TriggerEventKind::Exit);
      ++i;
    } else if (i == pairs.size() || KeyLess(nextPairs[j], pairs[i])) {
      if (nextPairs[j].trigger) {
        trigger(nextPairs[j], TriggerEventKind::Enter);
      } else if (!collision(nextPairs[j])) {
        nextPairs[j].a = kDropped;
        dropped = true;
      }
      ++j;
    } else {
      if (nextPairs[j].trigger) trigger(nextPairs[j], TriggerEventKind::Stay);
      ++i, ++j;
    }
  }
  if (dropped)
    nextPairs.erase(std::remove_if(nextPairs.begin(), nextPairs.end(), [](const ContactPair& p) { return p.a == kDropped; }),
                    nextPairs.end());
  pairs.swap(nextPairs);
}

}  // namespace ih
