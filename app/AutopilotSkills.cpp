/*
 * Presses a ready skill button once the enemies chasing or looking near the car add up to enough
 * threat. One use spans two Plan calls that share pressing_: the first picks the button and
 * remembers it, the next sends a second Tap intent for that same button. Reset, or a frame without
 * car or controls, forgets the held button.
 */
#include "app/AutopilotSkills.h"

#include <cmath>

#include "enemies/EnemyBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/Lazy.h"
#include "game/Level.h"
#include "game/VehicleItemDefinition.h"
#include "vehicle/JoystickSkillButton.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleJoystick.h"

namespace ih {

namespace {

RectTransform* RectOf(JoystickSkillButton* b) { return b ? dynamic_cast<RectTransform*>(&b->transform()) : nullptr; }

// Cooldown counts as finished at 100 or more, not at zero, and a skill still draining is refused
// even then.
bool Ready(const JoystickSkillButton& b) {
  return b.selfButton && b.selfButton->IsInteractable() && b.Cooldown() >= 100.f && !b.draining();
}

// Chasing or looking enemies near the car, an enemy car counting as a crowd of its own.
int Threat(Vector3 at) {
  Level* level = Lazy::level.get();
  if (!level) return 0;
  int threat = 0;
  for (const Ref<EnemyBase>& e : level->enemies) {
    if (!e || (e->state != EnemyState::Chase && e->state != EnemyState::Look)) continue;
    Vector3 p = e->transform().position();
    if (std::hypot(p.x - at.x, p.z - at.z) > SkillGoal::kEnemyNear) continue;
    // Two ordinary enemies add up to 2 and meet kEnemiesWanted, one alone gives 1 and does not,
    // while a single enemy car adds 2 at once.
    threat += e->enemyType == EnemyType::Vehicle ? SkillGoal::kEnemiesWanted : 1;
  }
  return threat;
}

}  // namespace

void SkillGoal::Reset() { pressing_ = nullptr; }

bool SkillGoal::Plan(const AutopilotView& view, AutopilotIntent& intent) {
  if (!view.car || !view.controls) {
    pressing_ = nullptr;
    return false;
  }
  // A press in progress is let go on the same button, which is what makes the click.
  if (pressing_) {
    JoystickSkillButton* held = pressing_.get();
    // Cleared before the checks, so a button that has stopped being ready is dropped and the
    // search below runs in this same call.
    pressing_ = nullptr;
    if (Ready(*held) && AutopilotPressable(RectOf(held))) {
      intent.kind = AutopilotIntent::Kind::Tap;
      intent.button = RectOf(held);
      intent.label = "skill release";
      return true;
    }
  }
  const int threat = Threat(view.car->transform().position());
  if (threat < kEnemiesWanted) return false;
  int index = 0;
  for (const Ref<JoystickSkillButton>& skill : view.controls->skillButtons) {
    ++index;
    if (!skill || !Ready(*skill) || !AutopilotPressable(RectOf(skill.get()))) continue;
    pressing_ = skill;
    // Counts presses begun, not releases; Reset leaves the total alone.
    ++uses_;
    const char* title = skill->definition ? skill->definition->title.c_str() : "?";
    Log::Info(Str("autopilot: skill ", index, " '", title, "' with ", threat, " enemies near"));
    intent.kind = AutopilotIntent::Kind::Tap;
    intent.button = RectOf(skill.get());
    intent.label = Str("skill ", index);
    return true;
  }
  return false;
}

}  // namespace ih
