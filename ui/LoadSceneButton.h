#pragma once
// A button's way to another scene by name: the main menu's way into the town and the town's way back.
#include <string>

#include "engine/core/Component.h"

namespace ih {

class LoadSceneButton : public Behaviour {
 public:
  std::string sceneName;

  // Bound to the button's click in the data; at normal speed, whatever paused the scene it leaves.
  void Load();
};

}  // namespace ih
