/*
 * Binds each receiver's methods to the names they are called by. Fire is bound in both classes, so
 * one call can reach two behaviours.
 */
#include "engine/anim/testing/AnimFixture.h"

namespace ih::animtest {

IH_COMPONENT(AnimTestReceiver, Behaviour) {
  t.Method("Fire", &AnimTestReceiver::Fire);
  t.Method("Hit", &AnimTestReceiver::Hit);
  t.Method("Count", &AnimTestReceiver::Count);
  t.Method("Say", &AnimTestReceiver::Say);
  t.Method("Vanish", &AnimTestReceiver::Vanish);
  t.Method("Jam", &AnimTestReceiver::Jam);
}

IH_COMPONENT(AnimTestOtherReceiver, Behaviour) { t.Method("Fire", &AnimTestOtherReceiver::Fire); }

}  // namespace ih::animtest
