/*
 * Clones the first shop template without a parent and initialises the clone with the name of the
 * template's object, not the clone's own. An empty list or an unset first entry logs an error and
 * builds nothing.
 */
#include "arcade/main/Floors.h"

#include "arcade/base/BehaviourExtensions.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(Floors, Behaviour) { t.Field("shops", &Floors::shops); }

void Floors::Start() {
  if (shops.empty() || !shops.front()) {
    Log::Error(Str("Floors on '", gameObject().name(), "': no shop template; nothing is built"));
    return;
  }
  ShopBase* model = shops.front().get();
  if (ShopBase* shop = BehaviourExtensions::OrvoInstantiate(this, model, static_cast<Transform*>(nullptr)))
    shop->Init(nullptr, model->gameObject().name(), false);
}

}  // namespace ih
