#pragma once
// Something a build site switches: Prepare shows the scene before building, Activate after it.
#include "engine/core/Component.h"

namespace ih {

class ActivatorBase : public Behaviour {
 public:
  virtual void Activate(bool state, bool animate) = 0;
  virtual void Prepare(bool state) = 0;
};

}  // namespace ih
