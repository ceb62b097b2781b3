#pragma once
// `--autoplay`: a player's thumbs without the player. Goals say what is wanted now (drive to a point,
// tap a button); the planner picks the most urgent one; the hands turn it into the pointer events a thumb
// would make on the on-screen controls, through Input's injection and the event system, so the whole
// input path runs as it does for a person. Nothing here calls into game objects; it only reads them to
// see where things are.
//
// Later work adds goals (enemies to chase, pick-ups, menus) with AutopilotPlanner::Add.
#include <memory>
#include <string>
#include <vector>

#include "app/TouchFinger.h"
#include "engine/core/World.h"
#include "engine/math/Vector.h"

namespace ih {

class Button;
class GameObject;
class Joystick;
class Player;
class RectTransform;
class Vehicle;
class VehicleJoystick;

// What the autopilot sees this frame.
struct AutopilotView {
  Vehicle* car = nullptr;                // the player's car, when there is one
  VehicleJoystick* controls = nullptr;   // the on-screen controls, when they are up
  Player* walker = nullptr;              // the town's figure, when there is one
  Joystick* walkStick = nullptr;         // the stick it walks by, when it is up
  float clock = 0.f;                     // real seconds since the autopilot started
};

// What a goal wants done this frame.
struct AutopilotIntent {
  enum class Kind { None, Drive, Tap, Walk };
  Kind kind = Kind::None;
  Vector3 target;       // Drive, Walk: a point in the world
  float reach = 0.5f;   // Walk: the thumb lets go this close to the target, and the figure stands
  bool turbo = true;    // Drive: may boost on a straight run
  bool holdTurbo = false;  // Drive: keeps the turbo button held wherever the car is going
  bool reverse = false;    // Drive: gets there in reverse gear, the rear first
  bool fire = true;     // Drive: may hold the fire button
  Ref<RectTransform> button;  // Tap
  std::string label;          // for the log: "waypoint 3", "consent: Yes"
};

class AutopilotGoal {
 public:
  virtual ~AutopilotGoal() = default;
  // Higher goes first.
  virtual int priority() const = 0;
  // Fills `intent` and returns true when the goal wants the controls now.
  virtual bool Plan(const AutopilotView& view, AutopilotIntent& intent) = 0;
  // The scene changed: forget what belonged to the old one.
  virtual void Reset() {}
};

class AutopilotPlanner {
 public:
  void Add(std::unique_ptr<AutopilotGoal> goal);
  // The most urgent goal's wish, or Kind::None.
  AutopilotIntent Choose(const AutopilotView& view);
  void Reset();

 private:
  std::vector<std::unique_ptr<AutopilotGoal>> goals_;  // by priority, highest first
};

// Taps Yes on the service layer's pre-permission popup, which pauses the game until it is answered.
class ConsentGoal : public AutopilotGoal {
 public:
  static constexpr int kPriority = 100;
  int priority() const override { return kPriority; }
  bool Plan(const AutopilotView& view, AutopilotIntent& intent) override;
};

// Drives a loop of points round the level, the next one each time the car gets close.
class WaypointGoal : public AutopilotGoal {
 public:
  static constexpr int kPriority = 10;
  static constexpr float kReachedDistance = 6.f;
  int priority() const override { return kPriority; }
  bool Plan(const AutopilotView& view, AutopilotIntent& intent) override;
  void Reset() override;
  const std::vector<Vector3>& points() const { return points_; }
  int current() const { return current_; }

 private:
  void LayOut(const Vehicle& car);
  std::vector<Vector3> points_;
  int current_ = 0;
};

// Fingers on the screen: 1 on the stick, 2 on turbo, 3 on fire, 4 for taps.
class AutopilotHands {
 public:
  static constexpr int kStickFinger = 1, kTurboFinger = 2, kFireFinger = 3, kTapFinger = 4;
  // How long the car may sit still under a pushed stick before it backs out.
  static constexpr float kPinnedSeconds = 1.5f;
  static constexpr float kPinnedSpeed = 1.2f;
  static constexpr float kReverseSeconds = 1.6f;
  // After backing out, a run off to one side before heading for the goal again.
  static constexpr float kDetourSeconds = 2.5f;
  static constexpr float kDetourAngle = 90.f;
  static constexpr float kSameObstacleSeconds = 10.f;

  void Drive(const AutopilotView& view, const AutopilotIntent& intent, float dt);
  // The town's figure: the thumb on the stick pushes towards the target and lets go once it is there.
  void Walk(const AutopilotView& view, const AutopilotIntent& intent);
  void Tap(RectTransform* button);
  void LiftAll();
  bool reversing() const { return mode_ == Mode::Reverse; }
  int unpins() const { return unpins_; }

 private:
  enum class Mode { Forward, Reverse, Detour };
  using Finger = TouchFinger;
  // The stick pushed towards a world heading, as far as `push` of its radius.
  void Steer(const AutopilotView& view, float heading, float push);

  Finger stick_{kStickFinger, false, {}}, turbo_{kTurboFinger, false, {}}, fire_{kFireFinger, false, {}},
      tap_{kTapFinger, false, {}};
  Vector2 stickCentre_;
  float stickRadius_ = 0.f;
  int settle_ = 0;  // frames the first push is held while the car picks its gear
  Mode mode_ = Mode::Forward;
  float stillFor_ = 0.f, modeFor_ = 0.f, skillFor_ = 0.f, deadFor_ = 0.f;
  int unpins_ = 0;
  // Pins close together are one obstacle: each detour runs longer, and after a few the other way.
  int streak_ = 0;
  float sincePin_ = 1e9f;
  float detourSide_ = 1.f;
  float detourHeading_ = 0.f;
  bool tapDown_ = false;
};

// The autopilot itself: plans once a frame, after everything has run, and feeds the next frame's
// touches; it writes the car's path to the log every few seconds.
class Autopilot : public WorldSystem {
 public:
  static constexpr float kLogEvery = 3.f;

  explicit Autopilot(World& world);
  AutopilotPlanner& planner() { return planner_; }
  const AutopilotHands& hands() const { return hands_; }

  void OnEndOfFrame() override;
  void OnSceneLoaded() override;

 private:
  World& world_;
  AutopilotPlanner planner_;
  AutopilotHands hands_;
  float clock_ = 0.f, nextLog_ = 0.f;
  std::string lastLabel_;
};

// Whether a thumb can press `rt`: on screen, big enough to hit, and not covered by something else.
bool AutopilotPressable(RectTransform* rt);
// Whether a touch at `at` lands on `target` (or something inside it) rather than on whatever is on top.
bool AutopilotReaches(RectTransform* target, Vector2 at);

// The button below `root` wired in data to `method`: goals find buttons by what they do, not by name.
Button* ButtonCalling(GameObject& root, const char* method);

// Adds the autopilot to the world with every goal; without `shop` it never buys anything.
Autopilot* InstallAutopilot(World& world, bool shop = true);

}  // namespace ih
