/*
 * Builds the scenes the vehicle tests run in: a world without gravity, flat ground, a racer loaded
 * from its template, a game manager and a set of touch controls made in code. SetUp and TearDown
 * reset the static input and tutorial state around the world fixture. Time moves forward through
 * Steps, and Pointer delivers one input event and then runs one frame. Tests of the player's car
 * call MakeControls, then MakeGameManager with its stick, then MakeRacer with the same stick. That
 * order matters because MakeRacer runs the car's first frame, which needs the controls and manager
 * in place.
 */
#include "vehicle/testing/VehicleTest.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/reflect/Instantiate.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/Text.h"
#include "engine/ui/testing/UiScene.h"
#include "game/GameManager.h"
#include "game/Lazy.h"
#include "game/Tutorial.h"
#include "game/VehicleItemDefinition.h"
#include "vehicle/JoystickBase.h"
#include "vehicle/JoystickSkillButton.h"
#include "vehicle/PointerPressEvents.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleJoystick.h"
#include "vehicle/VehicleWheel.h"

namespace ih {


// Tutorial, Input, Screen and Physics hold static state that outlives a single test, so a test
// starts from known values whatever ran before it.
void VehicleTest::SetUp() {
  Tutorial::IsActive = false;
  Input::Reset();
  // This equals the canvas's reference resolution in MakeControls, so canvas units and screen
  // pixels match one to one.
  Screen::SetResolution(1920, 1080, false);
  WorldTest::SetUp();
  // The reverse-gear test turns gravity on and TearDown below does not put it back, so it is set
  // here for each test.
  Physics::set_gravity(Vector3::zero());
}

// The world goes first, so whatever its objects change in the static state on their way out is
// cleared afterwards.
void VehicleTest::TearDown() {
  WorldTest::TearDown();
  Tutorial::IsActive = false;
  Input::Reset();
}

void VehicleTest::Steps(int n) {
  for (int i = 0; i < n; ++i) world_->Tick(kStep);
}

GameObject* VehicleTest::Ground(float top, float size) {
  auto* g = new GameObject("Ground");
  g->set_tag("Ground");
  // The box is 1 thick and centred on its object, so the centre lies half a unit under the top:
  // top 0 puts it at -0.5 and the slab spans -1 to 0.
  g->transform().set_position({0.f, top - 0.5f, 0.f});
  g->AddComponent<BoxCollider>()->size = {size, 1.f, size};
  return g;
}

// A new object per call, so cars made without a stick do not share their input.
JoystickBase* VehicleTest::MakeStick() { return (new GameObject("Stick"))->AddComponent<JoystickBase>(); }

// Returns null, with a test failure recorded, when the template does not load.
Vehicle* VehicleTest::MakeRacer(Vector3 position, JoystickBase* stick) {
  auto* model = Resources::Load<GameObject>("templates/Racer");
  if (!model) {
    ADD_FAILURE() << "templates/Racer did not load";
    return nullptr;
  }
  GameObject* go = Instantiate(*model, position, Quaternion::identity());
  // A copy is named "Racer(Clone)", and the key of the saved loadout starts with the object's
  // name. Without this rename, before the first frame, a loadout saved as "Racer_VehicleData"
  // would not be found.
  go->set_name("Racer");
  auto* car = go->GetComponent<Vehicle>();
  car->definition = Resources::Load<VehicleBodyDefinition>("items/Racer");
  car->joystick = stick ? stick : MakeStick();
  // Runs the car's start, so the name, definition and joystick must be set above this line.
  Steps(1);
  return car;
}

// Null controls are allowed: that is how a test sets up a scene without driving, such as the shop.
GameManager* VehicleTest::MakeGameManager(JoystickBase* controls) {
  // Inactive, so its scene start (level, player vehicle) stays out of the way.
  auto* go = new GameObject("GameManager");
  go->SetActive(false);
  auto* gm = go->AddComponent<GameManager>();
  gm->gameJoystick = controls;
  Lazy::gameManager = gm;
  return gm;
}

using ::ih::testing::AnchoredBox;

VehicleTest::Controls VehicleTest::MakeControls() {
  Controls c;
  RectTransform* root = RectTransform::Create("Controls");
  root->gameObject().AddComponent<Canvas>()->referenceResolution = {1920, 1080};

  c.area = RectTransform::Create("Stick", root);
  c.area->set_anchorMin({0, 0});
  // With a zero size delta the area fills its anchors, 960 x 1080 on this canvas.
  c.area->set_anchorMax({0.5f, 1});
  c.area->set_sizeDelta({0, 0});
  // Alpha 0 hides the image, yet it stays a raycast target, so touches anywhere on the left half
  // reach the stick.
  c.area->gameObject().AddComponent<Image>()->color = Color{1, 1, 1, 0};
  c.background = AnchoredBox("Background", c.area, {0, 0}, {256, 256}, {300, 300});
  c.background->gameObject().AddComponent<Image>();
  c.handle = AnchoredBox("Handle", c.background, {0.5f, 0.5f}, {0, 0}, {120, 120});
  // The handle lies over the touch area and must not take the pointer from it.
  c.handle->gameObject().AddComponent<Image>()->raycastTarget = false;
  c.reverseArea = &AnchoredBox("Reverse", c.background, {0.5f, 0.5f}, {0, 0}, {300, 300})->gameObject();
  c.reverseArea->AddComponent<Image>()->raycastTarget = false;
  c.reverseArea->SetActive(false);

  RectTransform* buttons = RectTransform::Create("Buttons", root);
  buttons->set_anchorMin({0, 0});
  buttons->set_anchorMax({1, 1});
  buttons->set_sizeDelta({0, 0});
  c.turboButton = &AnchoredBox("TurboButton", buttons, {1, 0}, {-220, 220}, {200, 200})->gameObject();
  c.turboButton->AddComponent<Image>();
  c.turboProgress = AnchoredBox("TurboProgress", &c.turboButton->transform(), {0.5f, 0.5f}, {0, 0}, {200, 200})
                        ->gameObject()
                        .AddComponent<Image>();
  c.turboProgress->raycastTarget = false;
  c.fireButton = &AnchoredBox("FireButton", buttons, {1, 0}, {-500, 220}, {200, 200})->gameObject();
  c.fireButton->AddComponent<Image>();
  c.fireProgress = AnchoredBox("FireProgress", &c.fireButton->transform(), {0.5f, 0.5f}, {0, 0}, {200, 200})
                       ->gameObject()
                       .AddComponent<Image>();
  c.fireProgress->raycastTarget = false;
  c.fireButton->SetActive(false);
  for (int i = 0; i < 2; ++i) {
    // Offsets count from the lower-right corner, so the two buttons sit at x 1700 and 1450, both
    // at y 500.
    RectTransform* b = AnchoredBox(i == 0 ? "Skill1" : "Skill2", buttons, {1, 0}, {-220.f - 250.f * float(i), 500}, {160, 160});
    b->gameObject().AddComponent<Image>();
    auto* button = b->gameObject().AddComponent<Button>();
    auto* skill = b->gameObject().AddComponent<JoystickSkillButton>();
    skill->selfButton = button;
    skill->iconImage = AnchoredBox("Icon", b, {0.5f, 0.5f}, {0, 0}, {100, 100})->gameObject().AddComponent<Image>();
    skill->skillProgress = AnchoredBox("Progress", b, {0.5f, 0.5f}, {0, 0}, {160, 160})->gameObject().AddComponent<Image>();
    skill->countText = AnchoredBox("Count", b, {1, 1}, {-20, -20}, {60, 40})->gameObject().AddComponent<Text>();
    // The decorations cover the button; with raycasts off, a press reaches the Button beneath
    // them.
    skill->iconImage->raycastTarget = skill->skillProgress->raycastTarget = skill->countText->raycastTarget = false;
    button->onClick.AddListener([skill] { skill->Use(); });
    b->gameObject().SetActive(false);
    c.skills[i] = skill;
  }

  c.stick = c.area->gameObject().AddComponent<VehicleJoystick>();
  c.stick->background = c.background;
  c.stick->handle = c.handle;
  c.stick->reverseGearArea = c.reverseArea;
  c.stick->buttons = &buttons->gameObject();
  c.stick->turboProgress = c.turboProgress;
  c.stick->fireProgress = c.fireProgress;
  c.stick->skillButtons = {c.skills[0], c.skills[1]};
  // The listeners copy this pointer. Capturing c by reference would leave them with a local that
  // is gone after the return.
  VehicleJoystick* stick = c.stick;
  auto* turbo = c.turboButton->AddComponent<PointerPressEvents>();
  turbo->onPointerDown.AddListener([stick] { stick->OnTurboButtonPointerDown(); });
  turbo->onPointerUp.AddListener([stick] { stick->OnTurboButtonPointerUp(); });
  auto* fire = c.fireButton->AddComponent<PointerPressEvents>();
  fire->onPointerDown.AddListener([stick] { stick->OnFireButtonPointerDown(); });
  fire->onPointerUp.AddListener([stick] { stick->OnFireButtonPointerUp(); });
  return c;
}

// One event per frame: a drag is Down, Move and Up in turn, and takes three physics steps.
void VehicleTest::Pointer(int id, int phase, Vector2 at) {
  Input::BeginFrame();
  Input::InjectPointer(id, static_cast<TouchPhase>(phase), at);
  Steps(1);
}

Vector2 VehicleTest::Centre(RectTransform* rt) {
  Rect r = rt->ScreenRect();
  return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

// Looks under the car's "Wheels" child and gives null when the name or the wheel component is
// missing.
VehicleWheel* VehicleTest::Wheel(Vehicle* car, const char* name) {
  Transform* t = car->transform().Find(std::string("Wheels/") + name);
  return t ? t->gameObject().GetComponent<VehicleWheel>() : nullptr;
}

// The check does not stop at the first error, so one run reports all the error messages in the
// log.
void VehicleTest::ExpectNoErrors() const {
  for (const LogEntry& e : log_->entries()) EXPECT_NE(e.level, LogLevel::Error) << e.message;
}

}  // namespace ih
