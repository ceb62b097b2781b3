/*
 * Hands each collider that enters the trigger to RamHit.
 */
#include "equipment/BullBar.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(BullBar, ShieldBase) {}

void BullBar::OnTriggerEnter(Collider& other) { RamHit(*this, other, damage); }

}  // namespace ih
