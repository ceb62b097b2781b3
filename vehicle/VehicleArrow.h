#pragma once
// The arrow around the player's vehicle that points at a target (the tutorial's next waypoint).
//
// Still to come (the temporary upgrades and arrow issue): target, arrow object, the show/hide state
// with its tweens, SetTarget and the per-frame follow and turn.
#include "engine/core/Component.h"

namespace ih {

class VehicleArrow : public Behaviour {};

}  // namespace ih
