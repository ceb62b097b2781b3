/*
 * Registers the driver input's fields by name under Behaviour; Joystick's own registration names
 * this type as its base in turn.
 */
#include "vehicle/JoystickBase.h"

#include "engine/reflect/TypeRegistry.h"

namespace ih {

IH_COMPONENT(JoystickBase, Behaviour) {
  t.Field("buttons", &JoystickBase::buttons);
  t.Field("mDirection", &JoystickBase::mDirection);
  t.Field("fire", &JoystickBase::fire);
  t.Field("turbo", &JoystickBase::turbo);
  t.Field("mGear", &JoystickBase::mGear);
  t.Field("mHasReverseGear", &JoystickBase::mHasReverseGear);
}

}  // namespace ih
