#pragma once
// The tutorial scene's teacher. Its presence in the scene's game manager switches tutorial mode on.
//
// Still to come (the tutorial issue): the waypoints, the banner, the final button and the routine
// that walks the player through steering, reverse gear and turbo.
#include "engine/core/Component.h"

namespace ih {

class Tutorial : public Behaviour {
 public:
  // Tutorial mode; written by the game manager at every scene start.
  static inline bool IsActive = false;
};

}  // namespace ih
