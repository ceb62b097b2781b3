#include "enemies/Collectable.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_ENUM(CollectableType, {{"None", 0}, {"Gold", 1}, {"XP", 2}, {"Diamond", 3}, {"Repair", 4}});

IH_COMPONENT(Collectable, Behaviour) {
  t.Field("collectableType", &Collectable::collectableType);
  t.Field("lifeTime", &Collectable::lifeTime);
}
IH_COMPONENT(RepairCollectable, Collectable) { t.Field("repairAmount", &RepairCollectable::repairAmount); }

bool Collectable::CanCollect() const { return !isCollected; }
void Collectable::Appear() {}
void Collectable::Appear(Vector3, float, float) {}
void Collectable::FixedUpdate() {}
void Collectable::Collect() {}
void Collectable::CheckType() {}
void Collectable::OnDisable() {}
void Collectable::SelfDestroy() {}
void Collectable::EndOfLife() {}
void Collectable::KillTweens() {}
void RepairCollectable::Appear() {}
void RepairCollectable::CheckType() {}

}  // namespace ih
