#pragma once
// A build site that, the first time it appears on an install, asks the camera to show it.
#include <string>

#include "arcade/base/ConstructorBase.h"

namespace ih {

class Constructor : public ConstructorBase {
 public:
  std::string info;  // designer notes; not read by the game
  bool focusWhenUnlocked = true;
  bool isVisible = false;  // whether its dependencies were met when its building was set up

  // Stored under the owner building's key + "_" + the site's name + "_focused": 1 once the camera has
  // been asked to show the site.
  bool isCameraFocused();
  void set_isCameraFocused(bool value);

  void Init(BuildingBase* owner) override;
  bool checkDependencies() override;

 private:
  std::string FocusKey();
};

}  // namespace ih
