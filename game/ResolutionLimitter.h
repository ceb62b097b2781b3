#pragma once
// Caps the render width on wide screens, keeping the aspect ratio.
#include "engine/core/Component.h"

namespace ih {

class ResolutionLimitter : public Behaviour {
 public:
  void Start() override;

 private:
  friend struct ResolutionLimitterAccess;
  int _maxWidth = 0;  // set in the scene
};

}  // namespace ih
