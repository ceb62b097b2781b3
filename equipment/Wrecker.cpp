/*
 * Looks up the WreckingBall above it once, in Awake, and passes trigger entries there; without one
 * they are dropped.
 */
#include "equipment/Wrecker.h"

#include "engine/core/GameObject.h"
#include "engine/reflect/TypeRegistry.h"
#include "equipment/WreckingBall.h"

namespace ih {

IH_COMPONENT(Wrecker, Behaviour) {}

void Wrecker::Awake() { owner = GetComponentInParent<WreckingBall>(true); }

void Wrecker::OnTriggerEnter(Collider& other) {
  if (owner) owner->OnWreckerTriggerEnter(other);
}

}  // namespace ih
