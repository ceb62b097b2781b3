#pragma once
// Marks on an actor that say how it is served at a place with both a demand and a supply job: a
// demander only receives products there, a supplier only hands them over.
#include "engine/core/Component.h"

namespace ih {

class DemanderActorBase : public Behaviour {};
class SupplierActorBase : public Behaviour {};

}  // namespace ih
