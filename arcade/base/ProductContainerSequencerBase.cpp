/*
 * Ties a layout to the container and the carrier on its own object, caching the container once
 * found.
 */
#include "arcade/base/ProductContainerSequencerBase.h"

#include "arcade/base/OrvoConfigurableAttribute.h"
#include "arcade/base/ProductContainerBase.h"
#include "engine/core/GameObject.h"

namespace ih {

// Capacities, offsets and durations of every layout are open to designer overrides.
IH_COMPONENT(ProductContainerSequencerBase, Behaviour) { OrvoConfigurableAttribute::Mark(t); }

ProductContainerBase* ProductContainerSequencerBase::container() {
  if (!mContainer) mContainer = GetComponent<ProductContainerBase>();
  return mContainer.get();
}

void ProductContainerSequencerBase::set_container(ProductContainerBase* c) { mContainer = c; }

void ProductContainerSequencerBase::NotifyStacker() {
  // IStacker is not a Component type, so the carrier is found by casting each component; only the
  // first match is told.
  for (Component* c : gameObject().components())
    if (auto* stacker = dynamic_cast<IStacker*>(c)) {
      stacker->SetStackState(container());
      return;
    }
}

}  // namespace ih
