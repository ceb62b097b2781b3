/*
 * Creates navigation proxies for enemies and level obstacles. The static functions find the
 * current manager through Lazy::navAgentManager and forward to its member functions, which copy a
 * template under the matching root. Agents are shifted into the reference frame, while obstacles
 * keep their x and z and are raised by the agents' root height. A missing manager or template
 * gives an error and null, so callers must check the result.
 */
#include "enemies/NavAgentManager.h"

#include "enemies/RefNavAgent.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/reflect/Instantiate.h"
#include "game/Lazy.h"

namespace ih {

IH_COMPONENT(NavAgentManager, Behaviour) {
  t.Field("agentsRoot", &NavAgentManager::agentsRoot);
  t.Field("obstaclessRoot", &NavAgentManager::obstaclessRoot);
  t.Field("refNavAgentTemplate", &NavAgentManager::refNavAgentTemplate);
  t.Field("refNavObstacleTemplate", &NavAgentManager::refNavObstacleTemplate);
}

// The static functions depend on this, so a request made before Awake gets null.
void NavAgentManager::Awake() { Lazy::navAgentManager = this; }

RefNavAgent* NavAgentManager::GenerateAgent(Vector3 _pos) {
  if (!Lazy::navAgentManager) {
    Log::Error("NavAgentManager: no manager in the scene to make a navigation agent");
    return nullptr;
  }
  return Lazy::navAgentManager->GenerateAgentClass(_pos);
}

RefNavObstacle* NavAgentManager::GenerateObstacle(Transform* _node) {
  if (!_node) return nullptr;
  if (!Lazy::navAgentManager) {
    Log::Error(Str("NavAgentManager: no manager in the scene for the obstacle '", _node->gameObject().name(), "'"));
    return nullptr;
  }
  return Lazy::navAgentManager->GenerateObstacleClass(_node->position(), _node->rotation(), _node->localScale());
}

RefNavAgent* NavAgentManager::GenerateAgentClass(Vector3 _pos) {
  if (!refNavAgentTemplate) {
    Log::Error(Str(gameObject().name(), ": NavAgentManager.refNavAgentTemplate is not set"));
    return nullptr;
  }
  Vector3 v = NavReferenceOffset();
  // The given height is ignored. For position (10, 3, 20), offset (2, 1, 5) and a root height of
  // 6, the agent is made at (8, 5, 15).
  Vector3 at{_pos.x - v.x, agentsHeight() - v.y, _pos.z - v.z};
  return Instantiate(*refNavAgentTemplate, at, Quaternion::identity(), agentsRoot.get());
}

RefNavObstacle* NavAgentManager::GenerateObstacleClass(Vector3 _pos, const Quaternion& _rot, Vector3 _size) {
  if (!refNavObstacleTemplate) {
    Log::Error(Str(gameObject().name(), ": NavAgentManager.refNavObstacleTemplate is not set"));
    return nullptr;
  }
  // Here the node's own height counts: a node at 2 with the root at 6 gives 8.
  Vector3 at{_pos.x, _pos.y + agentsHeight(), _pos.z};
  RefNavObstacle* made = Instantiate(*refNavObstacleTemplate, at, _rot, obstaclessRoot.get());
  // Replaces the scale the copy got from its template, so the proxy takes the size of the obstacle
  // it stands for.
  made->transform().set_localScale(_size);
  // Fills the reference when the template left it unset. If there is no such component, the proxy
  // is still returned, but it does not carve.
  if (!made->obstacle) made->obstacle = made->GetComponent<NavMeshObstacle>();
  if (made->obstacle)
    made->obstacle->carving = true;
  else
    Log::Error(Str(refNavObstacleTemplate->gameObject().name(), ": the obstacle template has no NavMeshObstacle"));
  return made;
}

}  // namespace ih
