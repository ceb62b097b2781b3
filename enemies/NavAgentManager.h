#pragma once
// Makes the proxies: agents under one root, whose height is the reference mesh's, and carving
// obstacles under another.
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace ih {

class RefNavAgent;
class RefNavObstacle;

class NavAgentManager : public Behaviour {
 public:
  Ref<Transform> agentsRoot;
  Ref<Transform> obstaclessRoot;
  Ref<RefNavAgent> refNavAgentTemplate;
  Ref<RefNavObstacle> refNavObstacleTemplate;

  void Awake() override;

  // Null (with an error) without a manager or a template.
  static RefNavAgent* GenerateAgent(Vector3 _pos);
  static RefNavObstacle* GenerateObstacle(Transform* _node);

  RefNavAgent* GenerateAgentClass(Vector3 _pos);
  RefNavObstacle* GenerateObstacleClass(Vector3 _pos, const Quaternion& _rot, Vector3 _size);

  float agentsHeight() const { return agentsRoot ? agentsRoot->position().y : 0.f; }
};

}  // namespace ih
