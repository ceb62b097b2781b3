#include "arcade/base/BuildingBase.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(BuildingBase, Behaviour) { t.Field("owner", &BuildingBase::owner); }

std::string BuildingBase::storageKey() const {
  // Owners come from data too; a chain that loops back would never end, so it is cut with an error.
  constexpr int kMaxDepth = 64;
  std::string key = gameObject().name();
  int depth = 0;
  for (const BuildingBase* b = owner.get(); b; b = b->owner.get()) {
    if (++depth > kMaxDepth) {
      Log::Error(Str("Building '", gameObject().name(), "': its owners form a loop; the key stops at ", key));
      break;
    }
    key = b->gameObject().name() + "_" + key;
  }
  return key;
}

}  // namespace ih
