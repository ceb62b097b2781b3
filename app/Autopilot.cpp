#include "app/Autopilot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/AutopilotArcade.h"
#include "app/AutopilotFight.h"
#include "app/AutopilotMenus.h"
#include "app/AutopilotPickups.h"
#include "app/AutopilotShop.h"
#include "app/AutopilotSkills.h"
#include "app/AutopilotTutorial.h"
#include "arcade/main/Player.h"
#include "engine/core/Log.h"
#include "engine/math/Mathf.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "game/GameManager.h"
#include "game/Lazy.h"
#include "services/PrePermissionPopup.h"
#include "vehicle/JoystickSkillButton.h"
#include "vehicle/Vehicle.h"
#include "vehicle/Joystick.h"
#include "vehicle/VehicleJoystick.h"

namespace ih {

namespace {

Vector2 Centre(const Rect& r) { return {r.x + r.width * 0.5f, r.y + r.height * 0.5f}; }

RectTransform* RectOf(Component* c) { return c ? dynamic_cast<RectTransform*>(&c->transform()) : nullptr; }

// Whether a touch at `at` lands on `target` (or something inside it) rather than on whatever is on top.
bool Reaches(RectTransform* target, Vector2 at) {
  EventSystem* events = EventSystem::current();
  if (!target || !events) return false;
  static std::vector<RaycastResult> hits;  // reused: the autopilot asks every frame
  hits.clear();
  events->RaycastAll(at, hits);
  return !hits.empty() && hits.front().gameObject && hits.front().gameObject->transform().IsChildOf(target);
}

// A button a thumb can press: on screen, big enough to hit, and not covered.
bool Pressable(RectTransform* rt) {
  if (!rt || !rt->gameObject().activeInHierarchy()) return false;
  Rect r = rt->ScreenRect();
  return r.width > 4.f && r.height > 4.f && Reaches(rt, Centre(r));
}

float Yaw(const Quaternion& q) { return q.eulerAngles().y; }

// World heading (degrees, 0 along +z, 90 along +x) from `from` to `to` on the ground.
float HeadingTo(Vector3 from, Vector3 to) { return std::atan2(to.x - from.x, to.z - from.z) * Mathf::Rad2Deg; }

float FlatDistance(Vector3 a, Vector3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// One decimal is plenty for a path in the log.
std::string F(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", std::fabs(v) < 0.05f ? 0.f : v);
  return buf;
}

}  // namespace

bool AutopilotPressable(RectTransform* rt) { return Pressable(rt); }
bool AutopilotReaches(RectTransform* target, Vector2 at) { return Reaches(target, at); }

Button* ButtonCalling(GameObject& root, const char* method) {
  for (Button* b : root.GetComponentsInChildren<Button>())
    for (const UIPersistentCall& call : b->onClick.persistentCalls())
      if (call.method == method) return b;
  return nullptr;
}

// ---- planner -----------------------------------------------------------------------------------------

void AutopilotPlanner::Add(std::unique_ptr<AutopilotGoal> goal) {
  if (!goal) return;
  auto at = std::find_if(goals_.begin(), goals_.end(),
                         [&](const std::unique_ptr<AutopilotGoal>& g) { return g->priority() < goal->priority(); });
  goals_.insert(at, std::move(goal));
}

AutopilotIntent AutopilotPlanner::Choose(const AutopilotView& view) {
  for (const std::unique_ptr<AutopilotGoal>& g : goals_) {
    AutopilotIntent intent;
    if (g->Plan(view, intent)) return intent;
  }
  return {};
}

void AutopilotPlanner::Reset() {
  for (const std::unique_ptr<AutopilotGoal>& g : goals_) g->Reset();
}

// ---- goals -------------------------------------------------------------------------------------------

bool ConsentGoal::Plan(const AutopilotView& view, AutopilotIntent& intent) {
  (void)view;
  for (PrePermissionPopup* popup : FindObjectsOfType<PrePermissionPopup>()) {
    Button* yes = popup->_yesButton.get();
    // Not while it grows in (its buttons wait for the end of the animation) or closes.
    if (!yes || !yes->IsInteractable() || !Pressable(RectOf(yes))) continue;
    intent.kind = AutopilotIntent::Kind::Tap;
    intent.button = RectOf(yes);
    intent.label = "consent: Yes";
    return true;
  }
  return false;
}

void WaypointGoal::Reset() {
  points_.clear();
  current_ = 0;
}

void WaypointGoal::LayOut(const Vehicle& car) {
  // A ring inside the largest ground of the level, well clear of its edges.
  Vector3 start = car.transform().position();
  Bounds ground(start, {60.f, 0.f, 60.f});
  float bestArea = 0.f;
  for (Collider* c : FindObjectsOfType<Collider>()) {
    if (c->isTrigger || !c->gameObject().CompareTag("Ground")) continue;
    Bounds b = c->bounds();
    float area = b.size.x * b.size.z;
    if (area > bestArea) {
      bestArea = area;
      ground = b;
    }
  }
  Vector3 centre{ground.center.x, start.y, ground.center.z};
  float radius = Mathf::Clamp(std::min(ground.size.x, ground.size.z) * 0.2f, 15.f, 40.f);
  // Start with the point ahead of the car, then go round.
  float first = Yaw(car.transform().rotation()) * Mathf::Deg2Rad;
  if (FlatDistance(start, centre) > 1.f) first = std::atan2(start.x - centre.x, start.z - centre.z) + 0.8f;
  constexpr int kPoints = 8;
  points_.clear();
  for (int i = 0; i < kPoints; ++i) {
    float a = first + static_cast<float>(i) * 2.f * Mathf::PI / kPoints;
    points_.push_back({centre.x + radius * std::sin(a), start.y, centre.z + radius * std::cos(a)});
  }
  current_ = 0;
  Log::Info(Str("autopilot: ", kPoints, " waypoints on a ring of radius ", F(radius), " round (", F(centre.x), ", ",
                F(centre.z), ")"));
}

bool WaypointGoal::Plan(const AutopilotView& view, AutopilotIntent& intent) {
  if (!view.car || !view.controls) return false;
  if (points_.empty()) LayOut(*view.car);
  Vector3 at = view.car->transform().position();
  if (FlatDistance(at, points_[static_cast<size_t>(current_)]) < kReachedDistance)
    current_ = (current_ + 1) % static_cast<int>(points_.size());
  intent.kind = AutopilotIntent::Kind::Drive;
  intent.target = points_[static_cast<size_t>(current_)];
  intent.label = Str("waypoint ", current_ + 1);
  return true;
}

// ---- hands -------------------------------------------------------------------------------------------

void AutopilotHands::LiftAll() {
  stick_.Lift();
  turbo_.Lift();
  fire_.Lift();
  tap_.Lift();
  tapDown_ = false;
  stillFor_ = 0.f;
}

void AutopilotHands::Tap(RectTransform* button) {
  stick_.Lift();
  turbo_.Lift();
  fire_.Lift();
  if (!Pressable(button)) return;
  if (!tapDown_) {
    tap_.Press(Centre(button->ScreenRect()));
    tapDown_ = true;
  } else {
    tap_.Lift();
    tapDown_ = false;
  }
}

void AutopilotHands::Steer(const AutopilotView& view, float heading, float push) {
  // The car reads stick up as away from the camera.
  float cameraYaw = Lazy::mainCameraTransform ? Yaw(Lazy::mainCameraTransform->rotation()) : 0.f;
  float a = (90.f - heading + cameraYaw) * Mathf::Deg2Rad;
  (void)view;
  stick_.MoveTo(stickCentre_ + Vector2{std::cos(a), std::sin(a)} * (stickRadius_ * push));
}

void AutopilotHands::Drive(const AutopilotView& view, const AutopilotIntent& intent, float dt) {
  VehicleJoystick& controls = *view.controls;
  Vehicle& car = *view.car;
  Rigidbody* body = car.rBody.get();
  if (!controls.background || !body) return LiftAll();

  // A pending tap finishes first.
  if (tapDown_) {
    tap_.Lift();
    tapDown_ = false;
  }

  const float yaw = Yaw(body->rotation());
  const Vector3 at = car.transform().position();
  const float goalHeading = HeadingTo(at, intent.target);
  const float distance = FlatDistance(at, intent.target);
  const float speed = body->velocity().magnitude();
  const int gear = controls.gear();
  const bool running = Time::timeScale() > 0.f;

  // Pinned: pushing ahead but going nowhere. Let go, back out, then go round whatever it was.
  const bool ahead = mode_ != Mode::Reverse;
  if (ahead && stick_.down && gear == 1 && running && speed < kPinnedSpeed)
    stillFor_ += dt;
  else if (ahead)
    stillFor_ = 0.f;
  sincePin_ += running ? dt : 0.f;
  if (ahead && stillFor_ > kPinnedSeconds) {
    streak_ = sincePin_ < kSameObstacleSeconds ? streak_ + 1 : 1;
    if (streak_ > 3) {
      streak_ = 1;
      detourSide_ = -detourSide_;
    }
    sincePin_ = 0.f;
    mode_ = Mode::Reverse;
    modeFor_ = 0.f;
    stillFor_ = 0.f;
    ++unpins_;
    Log::Info(Str("autopilot: pinned at (", F(at.x), ", ", F(at.z), "), backing out"));
    stick_.Lift();
    turbo_.Lift();
    return;
  }
  if (mode_ != Mode::Forward) modeFor_ += running ? dt : 0.f;
  if (mode_ == Mode::Reverse && modeFor_ > kReverseSeconds) {
    mode_ = Mode::Detour;
    modeFor_ = 0.f;
    detourHeading_ = yaw + detourSide_ * kDetourAngle;
    stick_.Lift();
    return;
  }
  if (mode_ == Mode::Detour && modeFor_ > kDetourSeconds * static_cast<float>(streak_)) mode_ = Mode::Forward;

  const float wanted = mode_ == Mode::Detour ? detourHeading_ : goalHeading;
  const float turn = Mathf::DeltaAngle(yaw, wanted);

  // The thumb goes down where the stick rests; the base jumps under it.
  if (!stick_.down) {
    Rect rest = controls.background->ScreenRect();
    stickCentre_ = Centre(rest);
    stickRadius_ = rest.width * 0.5f;
    // Something over the stick (a popup) takes the touch: wait for it to go, as a thumb would.
    if (Reaches(RectOf(&controls), stickCentre_)) stick_.Press(stickCentre_);
    deadFor_ = 0.f;
    return;
  }

  // A touch the stick never took (it was covered when the thumb went down): try again.
  deadFor_ = controls.Direction().sqrMagnitude() < 1e-4f ? deadFor_ + dt : 0.f;
  if (deadFor_ > 0.5f) {
    stick_.Lift();
    turbo_.Lift();
    return;
  }

  const float side = turn >= 0.f ? 1.f : -1.f;
  if (intent.reverse && mode_ == Mode::Forward) {
    if (gear == 1) {
      stick_.Lift();  // picked forward: start the touch again
      turbo_.Lift();
      return;
    }
    // Pushed behind the car the touch picks reverse; then the rear follows the stick to the goal.
    Steer(view, gear == 0 ? yaw + 180.f : goalHeading, 0.95f);
  } else if (mode_ != Mode::Reverse) {
    if (gear == -1) {
      stick_.Lift();  // picked reverse: start the touch again
      turbo_.Lift();
      return;
    }
    // Until the car has picked its gear, keep the push within reach of forward.
    float heading = gear == 0 && std::fabs(turn) > 100.f ? yaw + side * 100.f : wanted;
    Steer(view, heading, 0.95f);
  } else {
    if (gear == 1) {
      stick_.Lift();
      turbo_.Lift();
      return;
    }
    // Behind the car picks reverse; off to one side swings the nose towards the goal.
    Steer(view, yaw + 180.f + (gear == 0 ? 0.f : side * 35.f), 0.95f);
  }

  // Turbo on the straight towards a far goal, with reserve to spend.
  auto* turboButton = controls.turboProgress ? RectOf(controls.turboProgress->transform().parent()) : nullptr;
  bool boost = intent.turbo && mode_ == Mode::Forward && gear == 1 && std::fabs(turn) < 15.f && distance > 25.f &&
               car.TurboPower() > car.turboCapacity * 0.25f && Pressable(turboButton);
  if (intent.holdTurbo) boost = gear != -1 && Pressable(turboButton);
  if (boost && !turbo_.down)
    turbo_.Press(Centre(turboButton->ScreenRect()));
  else if (!boost)
    turbo_.Lift();

  // The fire button while the goal wants it, and there is one; the goal knows when a gun needs a rest.
  auto* fireButton = controls.fireProgress ? RectOf(controls.fireProgress->transform().parent()) : nullptr;
  bool shoot = intent.fire && Pressable(fireButton);
  if (shoot && !fire_.down)
    fire_.Press(Centre(fireButton->ScreenRect()));
  else if (!shoot)
    fire_.Lift();

  // Skills are the skill goal's: it waits for enemies near the car.
}

void AutopilotHands::Walk(const AutopilotView& view, const AutopilotIntent& intent) {
  Joystick& stick = *view.walkStick;
  if (tapDown_) {
    tap_.Lift();
    tapDown_ = false;
  }
  turbo_.Lift();
  fire_.Lift();
  if (!stick.background) return LiftAll();
  const Vector3 at = view.walker->transform().position();
  const float distance = FlatDistance(at, intent.target);
  // There: let go, so the figure stands (pads take money only from a figure standing still).
  if (distance <= intent.reach) return stick_.Lift();
  if (!stick_.down) {
    Rect rest = stick.background->ScreenRect();
    stickCentre_ = Centre(rest);
    stickRadius_ = rest.width * 0.5f;
    if (Reaches(RectOf(&stick), stickCentre_)) stick_.Press(stickCentre_);
    return;
  }
  // Gently over the last steps, so the figure does not run past a small zone.
  Steer(view, HeadingTo(at, intent.target), distance < 1.5f ? 0.45f : 0.95f);
}

// ---- the system --------------------------------------------------------------------------------------

Autopilot::Autopilot(World& world) : world_(world) {}

void Autopilot::OnSceneLoaded() {
  hands_.LiftAll();
  planner_.Reset();
  lastLabel_.clear();
}

void Autopilot::OnEndOfFrame() {
  float dt = Time::unscaledDeltaTime();
  clock_ += dt;
  AutopilotView view;
  view.clock = clock_;
  if (Lazy::playerVehicle && !Lazy::playerVehicle->isDead) view.car = Lazy::playerVehicle.get();
  if (Lazy::player && Lazy::player->isActiveAndEnabled()) {
    auto* stick = dynamic_cast<Joystick*>(Lazy::player->joystick.get());
    if (stick && stick->isActiveAndEnabled()) {
      view.walker = Lazy::player.get();
      view.walkStick = stick;
    }
  }
  if (Lazy::gameManager && Lazy::gameManager->gameJoystick) {
    auto* controls = dynamic_cast<VehicleJoystick*>(Lazy::gameManager->gameJoystick.get());
    if (controls && controls->isActiveAndEnabled()) view.controls = controls;
  }

  AutopilotIntent intent = planner_.Choose(view);
  if (intent.label != lastLabel_ && !intent.label.empty()) Log::Info(Str("autopilot: goal ", intent.label));
  lastLabel_ = intent.label;
  switch (intent.kind) {
    case AutopilotIntent::Kind::Tap:
      hands_.Tap(intent.button.get());
      break;
    case AutopilotIntent::Kind::Drive:
      if (view.car && view.controls)
        hands_.Drive(view, intent, dt);
      else
        hands_.LiftAll();
      break;
    case AutopilotIntent::Kind::Walk:
      if (view.walker && view.walkStick)
        hands_.Walk(view, intent);
      else
        hands_.LiftAll();
      break;
    case AutopilotIntent::Kind::None:
      hands_.LiftAll();
      break;
  }

  if (view.walker && clock_ >= nextLog_) {
    nextLog_ = clock_ + kLogEvery;
    Vector3 p = view.walker->transform().position();
    std::string goal = intent.kind == AutopilotIntent::Kind::Walk
                           ? Str(intent.label, " at (", F(intent.target.x), ", ", F(intent.target.z), "), ",
                                 F(FlatDistance(p, intent.target)), " away")
                           : (intent.label.empty() ? std::string("none") : intent.label);
    Log::Info(Str("autopilot: t ", F(Time::time()), " s, walker at (", F(p.x), ", ", F(p.z), "), goal ", goal));
  }
  if (view.car && clock_ >= nextLog_) {
    nextLog_ = clock_ + kLogEvery;
    Vector3 p = view.car->transform().position();
    float speed = view.car->rBody ? view.car->rBody->velocity().magnitude() : 0.f;
    int gear = view.controls ? view.controls->gear() : 0;
    std::string goal = intent.kind == AutopilotIntent::Kind::Drive
                           ? Str(intent.label, " at (", F(intent.target.x), ", ", F(intent.target.z), "), ",
                                 F(FlatDistance(p, intent.target)), " away")
                           : (intent.label.empty() ? std::string("none") : intent.label);
    Log::Info(Str("autopilot: t ", F(Time::time()), " s, pos (", F(p.x), ", ", F(p.y), ", ", F(p.z), "), speed ",
                  F(speed), ", gear ", gear, hands_.reversing() ? " (backing out)" : "", ", goal ", goal));
  }
  (void)world_;
}

Autopilot* InstallAutopilot(World& world, bool shop) {
  // Late in every phase, so it sees the frame as it ended.
  Autopilot* pilot = world.AddSystem(std::make_unique<Autopilot>(world), 10000);
  pilot->planner().Add(std::make_unique<ConsentGoal>());
  pilot->planner().Add(std::make_unique<WaypointGoal>());
  pilot->planner().Add(std::make_unique<MenuGoal>());
  if (shop) pilot->planner().Add(std::make_unique<ShopGoal>());
  pilot->planner().Add(std::make_unique<UpgradeCardGoal>());
  pilot->planner().Add(std::make_unique<PickupGoal>());
  AddFightGoals(pilot->planner());
  pilot->planner().Add(std::make_unique<SkillGoal>());
  pilot->planner().Add(std::make_unique<TutorialGoal>());
  pilot->planner().Add(std::make_unique<ArcadeGoal>());
  Log::Info(shop ? "autopilot: on" : "autopilot: on, without shopping");
  return pilot;
}

}  // namespace ih
