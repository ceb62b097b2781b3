#include "app/AutopilotTutorial.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/Tutorial.h"
#include "game/TutorialWayPoint.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleJoystick.h"

namespace ih {

namespace {

// A point ahead of the car that stays on the ground it is on.
Vector3 SprintTarget(const Vehicle& car) {
  Vector3 at = car.transform().position();
  Vector3 target = at + car.transform().forward() * TutorialGoal::kSprintAhead;
  for (Collider* c : FindObjectsOfType<Collider>()) {
    if (c->isTrigger || !c->gameObject().CompareTag("Ground")) continue;
    Bounds b = c->bounds();
    if (at.x < b.min().x || at.x > b.max().x || at.z < b.min().z || at.z > b.max().z) continue;
    target.x = std::clamp(target.x, b.min().x + 8.f, b.max().x - 8.f);
    break;
  }
  return target;
}

}  // namespace

bool TutorialGoal::Plan(const AutopilotView& view, AutopilotIntent& intent) {
  // Outside the tutorial scene (every level and menu frame) there is no lesson to look for.
  if (!Tutorial::IsActive) return false;
  Tutorial* lesson = nullptr;
  for (Tutorial* t : FindObjectsOfType<Tutorial>())
    if (t->isActiveAndEnabled()) lesson = t;
  if (!lesson) return false;

  // The end: once the button has grown in, tap it.
  if (GameObject* button = lesson->letsPlayButton.get(); button && button->activeInHierarchy()) {
    auto* rt = dynamic_cast<RectTransform*>(&button->transform());
    if (rt && rt->localScale().x > 0.99f && AutopilotPressable(rt)) {
      intent.kind = AutopilotIntent::Kind::Tap;
      intent.button = rt;
      intent.label = "tutorial: the final button";
    }
    return true;
  }
  if (!view.car || !view.controls) return true;  // a banner with the controls put away: wait

  int index = 0;
  for (const Ref<TutorialWayPoint>& w : lesson->movementWayPoints) {
    ++index;
    if (!w || !w->gameObject().activeInHierarchy()) continue;
    intent.kind = AutopilotIntent::Kind::Drive;
    intent.target = w->transform().position();
    intent.reverse = w->useReverseGear;
    intent.turbo = false;
    intent.fire = false;
    intent.label = Str("tutorial: gate ", index, w->useReverseGear ? " in reverse" : "");
    return true;
  }

  // No gate up and the turbo button out: the turbo step.
  RectTransform* turbo =
      view.controls->turboProgress ? dynamic_cast<RectTransform*>(view.controls->turboProgress->transform().parent())
                                   : nullptr;
  if (view.controls->buttons && view.controls->buttons->activeInHierarchy() && AutopilotPressable(turbo)) {
    intent.kind = AutopilotIntent::Kind::Drive;
    intent.target = SprintTarget(*view.car);
    intent.holdTurbo = true;
    intent.fire = false;
    intent.label = "tutorial: turbo sprint";
  }
  return true;
}

}  // namespace ih
