// The autopilot's skill goal in-process on the shipped level scene: a ready skill waits for enemies near
// the car and is then fired by a tap on its button.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "app/Autopilot.h"
#include "app/testing/AutopilotSceneTest.h"
#include "app/AutopilotSkills.h"
#include "enemies/EnemyBase.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "equipment/AirStrikeSkill.h"
#include "game/GameManager.h"
#include "game/Lazy.h"
#include "game/Level.h"
#include "game/VehicleItemDefinition.h"
#include "vehicle/JoystickSkillButton.h"
#include "vehicle/Vehicle.h"
#include "vehicle/VehicleJoystick.h"

namespace ih {
namespace {

class SkillsPilotTest : public AutopilotSceneTest {
 protected:
  void SetUp() override {
    AutopilotSceneTest::SetUp();
    ASSERT_TRUE(world->LoadSceneNow("Level"));
    pilot = InstallAutopilot(*world);
    Frames(2);
    ASSERT_TRUE(Lazy::playerVehicle);
    car = Lazy::playerVehicle.get();
    auto* controls = dynamic_cast<VehicleJoystick*>(Lazy::gameManager->gameJoystick.get());
    ASSERT_NE(controls, nullptr);
    ASSERT_FALSE(controls->skillButtons.empty());
    button = controls->skillButtons[0].get();
    ASSERT_TRUE(button && button->definition) << "a new player starts with a skill in the first slot";
    strike = car->GetComponentInChildren<AirStrikeSkill>();
    ASSERT_NE(strike, nullptr);
  }
  // Only the enemies the test places, standing where it puts them.
  void ClearEnemies() {
    Level* level = Lazy::level.get();
    ASSERT_NE(level, nullptr);
    level->StopAllCoroutines();
    for (const Ref<EnemyBase>& e : level->enemies)
      if (e) Destroy(&e->gameObject());
    level->enemies.clear();
    Frames(1);
  }
  void Crowd(int count, float distance) {
    Vector3 at = car->transform().position();
    for (int i = 0; i < count; ++i) {
      auto* g = new GameObject("StandIn");
      g->set_tag("Enemy");
      g->transform().set_position(at + Vector3{distance, 0.f, static_cast<float>(i)});
      auto* e = g->AddComponent<EnemyBase>();
      e->state = EnemyState::Chase;
      Lazy::level->enemies.emplace_back(e);
    }
  }

  Autopilot* pilot = nullptr;
  Vehicle* car = nullptr;
  JoystickSkillButton* button = nullptr;
  AirStrikeSkill* strike = nullptr;
};

TEST_F(SkillsPilotTest, AReadySkillWaitsForACrowdAndIsFiredByATap) {
  ClearEnemies();
  // Two units let the test tell one use from two: the count must stop at 1 and not fall to 0.
  button->definition->set_OwnedCount(2);
  button->Refresh();  // as a unit bought during the level does
  // The button may not be ready at once, so up to 30 s of game time are allowed. Without the check
  // that follows, the quiet spell below could pass just because the skill was not ready.
  for (int i = 0; i < 60 * 30 && !button->selfButton->IsInteractable(); ++i) Frames(1);
  ASSERT_TRUE(button->selfButton->IsInteractable());

  Crowd(1, 40.f);  // one far away: not worth a unit
  // Two seconds with a ready skill: neither the count nor the strike's target may change.
  Frames(120);
  EXPECT_EQ(button->definition->OwnedCount(), 2);
  EXPECT_EQ(strike->currentTarget(), nullptr);

  Crowd(2, 12.f);
  // The tap has to land within 10 ticks, and the loop stops on the tick that spends the unit, so
  // the marker is checked right after firing.
  for (int i = 0; i < 10 && button->definition->OwnedCount() == 2; ++i) Frames(1);
  EXPECT_EQ(button->definition->OwnedCount(), 1);
  EXPECT_NE(strike->currentTarget(), nullptr) << "the strike's marker is out";
  EXPECT_TRUE(log.Contains("autopilot: skill 1 'Air strike' with "));
  // The enemies are still there for another second, so a repeated tap would have its chance to
  // show in the count.
  Frames(60);
  EXPECT_EQ(button->definition->OwnedCount(), 1) << "one tap, one use";
}

}  // namespace
}  // namespace ih
