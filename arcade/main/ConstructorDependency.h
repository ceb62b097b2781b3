#pragma once
#include <vector>

#include "arcade/base/ConstructorBase.h"
#include "arcade/base/DependencyBase.h"

namespace ih {

// Met once every listed site is built.
class ConstructorDependency : public DependencyBase {
 public:
  std::vector<Ref<ConstructorBase>> constructors;

  bool Check() override;
};

}  // namespace ih
