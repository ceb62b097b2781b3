#pragma once
#include <string>

#include "engine/anim/Animator.h"

namespace ih {

class AnimatorExtensions {
 public:
  // Every parameter of the animator whose kind is trigger is reset.
  static void ResetAllAnimatorTriggers(Animator& animator);
  // All triggers are reset first when `resetAllTriggers` is true; then the trigger `name` is set.
  static void SetTrigger(Animator& animator, const std::string& name, bool resetAllTriggers);
};

}  // namespace ih
