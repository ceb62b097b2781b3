/*
 * Turns the two marker bases into concrete but otherwise empty types.
 */
#pragma once
#include "arcade/base/ActorMarkers.h"

namespace ih {

class DemanderActor : public DemanderActorBase {};
class SupplierActor : public SupplierActorBase {};

}  // namespace ih
