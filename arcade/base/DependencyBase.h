#pragma once
// A condition for a build site to show (for instance, other sites built first).
#include "engine/core/Component.h"

namespace ih {

class DependencyBase : public Behaviour {
 public:
  virtual bool Check() = 0;
};

}  // namespace ih
