/*
 * Clears pending triggers by walking the animator's parameter list and raises one by name; any
 * clearing comes first, so the requested trigger is left set.
 */
#include "arcade/base/AnimatorExtensions.h"

namespace ih {

void AnimatorExtensions::ResetAllAnimatorTriggers(Animator& animator) {
  for (const AnimatorControllerParameter& p : animator.parameters())
    if (p.type == AnimatorControllerParameterType::Trigger) animator.ResetTrigger(p.name);
}

void AnimatorExtensions::SetTrigger(Animator& animator, const std::string& name, bool resetAllTriggers) {
  if (resetAllTriggers) ResetAllAnimatorTriggers(animator);
  animator.SetTrigger(name);
}

}  // namespace ih
