#pragma once
// Fixture for the vehicle folder's tests: a world on a fresh preferences store (WorldTest) with the assets
// root at vehicle/testdata, no gravity unless a test asks for it, and helpers that build flat ground and the
// test car.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/testing/WorldTest.h"
#include "engine/math/Vector.h"

namespace ih {

class BoxCollider;
class GameManager;
class Image;
class JoystickSkillButton;
class RectTransform;
class VehicleJoystick;
class GameObject;
class JoystickBase;
class Rigidbody;
class Vehicle;
class VehicleWheel;

class VehicleTest : public testing::WorldTest {
 protected:
  static constexpr float kStep = 0.02f;

  VehicleTest() : WorldTest("vehicle", std::filesystem::path(IH_SOURCE_DIR) / "vehicle/testdata") {}
  void SetUp() override;
  void TearDown() override;

  // Frames of exactly one physics step each.
  void Steps(int n = 1);
  World& world() { return *world_; }

  // A static slab tagged "Ground" whose top face is at `top`.
  GameObject* Ground(float top = 0.f, float size = 400.f);
  // The test car (templates/Racer) at `position`, driven by a plain JoystickBase unless `stick` is
  // given; started (its first frame has run) before this returns.
  Vehicle* MakeRacer(Vector3 position = {}, JoystickBase* stick = nullptr);
  // A plain driver that gives whatever the test writes into it.
  JoystickBase* MakeStick();
  // A registered game manager with driving controls (`controls`), without running its scene start.
  GameManager* MakeGameManager(JoystickBase* controls);
  // On-screen controls built in code, laid out on a 1920 x 1080 canvas: the stick area is the left half,
  // its base rests at (256, 256) from the area's lower-left corner; turbo, fire and two skill buttons
  // sit on the right (fire and skills hidden until something needs them).
  struct Controls {
    VehicleJoystick* stick = nullptr;
    RectTransform* area = nullptr;
    RectTransform* background = nullptr;
    RectTransform* handle = nullptr;
    GameObject* reverseArea = nullptr;
    GameObject* turboButton = nullptr;
    GameObject* fireButton = nullptr;
    Image* turboProgress = nullptr;
    Image* fireProgress = nullptr;
    JoystickSkillButton* skills[2] = {};
  };
  Controls MakeControls();
  // One pointer change, delivered by the frame that follows (one physics step long).
  void Pointer(int id, int phase, Vector2 at);
  void Down(int id, Vector2 at) { Pointer(id, 0, at); }
  void Move(int id, Vector2 at) { Pointer(id, 1, at); }
  void Up(int id, Vector2 at) { Pointer(id, 3, at); }
  static Vector2 Centre(RectTransform* rt);

  // The wheel of the racer named FL, FR, RL or RR.
  static VehicleWheel* Wheel(Vehicle* car, const char* name);

  void ExpectNoErrors() const;
};

}  // namespace ih
