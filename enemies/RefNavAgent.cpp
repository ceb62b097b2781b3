/*
 * Converts between the visible world and the reference navigation frame for an enemy's proxy. Real
 * positions lose the level's offset on the way in and regain it on the way out, so callers work in
 * real coordinates only. Speed, radius and destination calls do nothing when the object has no
 * NavMeshAgent.
 */
#include "enemies/RefNavAgent.h"

#include "enemies/NavAgentManager.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/reflect/TypeRegistry.h"
#include "game/Lazy.h"
#include "game/Level.h"

namespace ih {

IH_COMPONENT(RefNavAgent, Behaviour) {}
IH_COMPONENT(RefNavObstacle, Behaviour) { t.Field("obstacle", &RefNavObstacle::obstacle); }
IH_COMPONENT(NavObstacleGenerator, Behaviour) {}

// Read afresh on each call, so a changed level offset applies to the next conversion.
Vector3 NavReferenceOffset() { return Lazy::level ? Lazy::level->VerifiedPosition() : Vector3::zero(); }

float NavReferenceHeight() { return Lazy::navAgentManager ? Lazy::navAgentManager->agentsHeight() : 0.f; }

NavMeshAgent* RefNavAgent::agent() const {
  if (!mAgent) mAgent = GetComponent<NavMeshAgent>();
  return mAgent.get();
}

Vector3 RefNavAgent::Position() const { return transform().position() + NavReferenceOffset(); }

void RefNavAgent::SetAgentSpeed(float _value) {
  if (NavMeshAgent* a = agent()) a->speed = _value;
}

void RefNavAgent::SetAgentRadius(float _value) {
  if (NavMeshAgent* a = agent()) a->radius = _value;
}

void RefNavAgent::SetDestination(Vector3 _targetPos) {
  // With offset (2, 0, 5), a real target at (12, 0, 25) becomes (10, 0, 20).
  if (NavMeshAgent* a = agent()) a->SetDestination(_targetPos - NavReferenceOffset());
}

// Position then returns the x and z of _realPos, but the reference height as y, because the offset
// taken off here is added back there.
void RefNavAgent::Reposition(Vector3 _realPos) {
  Vector3 v = NavReferenceOffset();
  // The agent only stays on the mesh within a couple of units of it, so its height is the mesh's.
  transform().set_position({_realPos.x - v.x, NavReferenceHeight() - v.y, _realPos.z - v.z});
}

// A second call makes another proxy and keeps only the newer reference; a failed one stores null.
void NavObstacleGenerator::Generate() { refNavObstacle = NavAgentManager::GenerateObstacle(&transform()); }

}  // namespace ih
