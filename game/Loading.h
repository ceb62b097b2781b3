#pragma once
#include <string>

#include "engine/core/World.h"

namespace ih {

// Sits in the first scene the app opens; on its first frame it loads the main menu.
class Loading : public Behaviour {
 public:
  void Start() override;

  // The scene the boot scene hands over to. The command line's --scene replaces it, so a run can start
  // straight in a level while whatever the boot scene made to survive scene loads still exists.
  static inline std::string firstScene = "MainMenu";
};

}  // namespace ih
