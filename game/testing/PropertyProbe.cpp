/*
 * Registers the probe's setters under their names, so that reflection can call them by string.
 */
#include "game/testing/PropertyProbe.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(PropertyProbe, Behaviour) {
  t.Method("SetTopSpeed", &PropertyProbe::SetTopSpeed);
  t.Method("SetTurbo", &PropertyProbe::SetTurbo);
  t.Method("SetDamage", &PropertyProbe::SetDamage);
}

}  // namespace ih
