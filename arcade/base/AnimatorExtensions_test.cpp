/*
 * Checks the trigger helpers on a small animator controller parsed from JSON text: first that
 * clearing touches triggers alone, then that setting one honours the reset flag, and last that a
 * trigger set this way drives a real transition.
 */
#include <gtest/gtest.h>

#include "arcade/base/AnimatorExtensions.h"
#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"

namespace ih {
namespace {

// Death can be entered from any state but Attack only from Idle, so a Death trigger left pending
// could compete with the Attack transition checked at the end.
constexpr const char* kMachine = R"({"type": "AnimatorController",
  "parameters": [{"name": "Attack", "type": "Trigger"}, {"name": "Death", "type": "Trigger"},
                 {"name": "Aiming", "type": "Bool"}, {"name": "Speed", "type": "Float"}],
  "layers": [{"name": "Base", "defaultState": "Idle",
    "states": [{"name": "Idle", "clip": {"length": 1, "loop": true}},
               {"name": "Attack", "clip": {"length": 0.5}}, {"name": "Death", "clip": {"length": 1}}],
    "transitions": [{"from": "Idle", "to": "Attack", "conditions": [{"parameter": "Attack"}]},
                    {"anyState": true, "to": "Death", "conditions": [{"parameter": "Death"}]}]}]})";

TEST(AnimatorExtensions, ResetEveryTriggerThenSetOne) {
  World world;
  Log::SetConsole(false);
  auto* controller =
      dynamic_cast<AnimatorController*>(AssetStore::Current().LoadFromText("anim/machine", kMachine, "machine.json"));
  ASSERT_NE(controller, nullptr);
  auto* a = (new GameObject("Soldier"))->AddComponent<Animator>();
  a->controller = controller;
  world.Tick(1 / 60.f);

  a->SetBool("Aiming", true);
  a->SetFloat("Speed", 0.25f);
  a->SetTrigger("Attack");
  a->SetTrigger("Death");
  AnimatorExtensions::ResetAllAnimatorTriggers(*a);
  EXPECT_FALSE(a->GetBool("Attack"));
  EXPECT_FALSE(a->GetBool("Death"));
  EXPECT_TRUE(a->GetBool("Aiming")) << "bools are not triggers";
  EXPECT_EQ(a->GetFloat("Speed"), 0.25f);

  for (bool resetAll : {true, false}) {
    SCOPED_TRACE(resetAll);
    a->SetTrigger("Death");
    AnimatorExtensions::SetTrigger(*a, "Attack", resetAll);
    EXPECT_TRUE(a->GetBool("Attack"));
    // With resetAll true the pending Death is cleared and reads false; with false it survives and
    // reads true.
    EXPECT_EQ(a->GetBool("Death"), !resetAll);
    // Leaves no trigger set for the next round or for the tick after the loop.
    AnimatorExtensions::ResetAllAnimatorTriggers(*a);
  }
  AnimatorExtensions::SetTrigger(*a, "Attack", true);  // resetting first does not undo the set
  world.Tick(1 / 60.f);
  EXPECT_TRUE(a->IsInState(0, "Attack"));
  Log::SetConsole(true);
}

}  // namespace
}  // namespace ih
