// The shipped weapons: every weapon record builds its template on a car the way a slot does, takes its
// properties by name, and its shots reach an enemy where that gun covers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "enemies/testing/EnemyScene.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/testing/WorldTest.h"
#include "equipment/Bullet.h"
#include "equipment/VehicleItemBase.h"
#include "game/Level.h"
#include "game/VehicleItemDefinition.h"
#include "vehicle/Health.h"
#include "vehicle/Vehicle.h"

namespace ih {
namespace {

namespace fs = std::filesystem;
using enemytest::EmptyLevel;
using enemytest::MakeEffects;
using enemytest::Node;
using enemytest::PlayerCar;

// Takes one shipped gun per row from its asset record to a hit on an enemy. The fixture lays a
// ground and an empty level. The test loads the record, spawns an enemy at the row's spot, hangs
// the generated item on a mount node under the car, pushes the record's properties and then sets
// the item and its parts active. Five simulated seconds later it compares the enemy's energy with
// its start, so a row needs a place that its gun is able to hit.
struct Weapon {
  const char* name;
  Vector3 enemyAt;  // the car stands at the origin facing +z
};

class ShippedWeaponsTest : public testing::WorldTest, public ::testing::WithParamInterface<Weapon> {
 protected:
  ShippedWeaponsTest() : WorldTest("weapons-content", fs::path(IH_SOURCE_DIR) / "assets", 7) {}
  void SetUp() override {
    WorldTest::SetUp();
    Physics::set_gravity({0, -9.81f, 0});
    MakeEffects();
    level = EmptyLevel();
    // The box is one unit tall and centred half a unit down, so its top face lies at y = 0, where
    // the enemies stand.
    auto* ground = Node("Ground", {0, -0.5f, 0});
    ground->set_tag("Ground");
    ground->AddComponent<BoxCollider>()->size = {300, 1, 300};
  }

  // A soldier-sized enemy standing on the ground, chasing.
  Health* Soldier(Vector3 at) {
    GameObject* g = Node("Soldier", at);
    g->set_tag("Enemy");
    g->AddComponent<Rigidbody>()->isKinematic = true;
    auto* box = g->AddComponent<BoxCollider>();
    box->center = {0, 1, 0};
    box->size = {0.8f, 2, 0.8f};
    auto* h = g->AddComponent<Health>();
    h->fullEnergy = h->currentEnergy = 1000.f;
    auto* e = g->AddComponent<EnemyBase>();
    e->state = EnemyState::Chase;
    level->enemies.emplace_back(e);
    return h;
  }

  Level* level = nullptr;
};

TEST_P(ShippedWeaponsTest, BuildsOnACarTakesItsPropertiesAndHitsWhereItCovers) {
  const Weapon& weapon = GetParam();
  auto* record = Resources::Load<VehicleItemDefinitionBase>(std::string("items/weapons/") + weapon.name);
  ASSERT_NE(record, nullptr);
  Vector3 enemyAt = weapon.enemyAt;
  Health* enemy = Soldier(enemyAt);
  Vehicle* car = PlayerCar({0, 0.6f, 0});
  GameObject* mount = Node("Mount", {}, &car->transform());
  // The car starts at y = 0.6, so a side gun sits at 1.0 and the others at 1.9, both within the
  // two-unit height of the enemy's box.
  mount->transform().set_localPosition({0, record->slotType == VehicleSlotType::Sides ? 0.4f : 1.3f, 0});
  GameObject* made = record->Generate(&mount->transform());
  ASSERT_NE(made, nullptr);
  auto* item = made->GetComponent<VehicleItemBase>();
  ASSERT_NE(item, nullptr);
  record->PushProperties(item);
  for (VehicleItemBase* part : made->GetComponentsInChildren<VehicleItemBase>()) part->active = true;

  StepSeconds(5.f);
  EXPECT_LT(enemy->currentEnergy, 1000.f) << "its shots reach an enemy at " << enemyAt.magnitude() << " units";
  // Leaving out the first letter matches both "Error" and "error" in the captured log.
  EXPECT_FALSE(log_->Contains("rror")) << "no errors";
}

INSTANTIATE_TEST_SUITE_P(Weapons, ShippedWeaponsTest,
                         ::testing::Values(Weapon{"MG_Small", {0, 0, 15}}, Weapon{"MG_Heavy", {0, 0, 15}},
                                           Weapon{"SideGuns", {12, 0, 0}}, Weapon{"SideGuns", {-12, 0, 0}},
                                           Weapon{"RocketLauncher", {6, 0, 15}},
                                           // shells land about 24 units out along the aim
                                           Weapon{"GrenadeLauncher", {0, 0, 22}}),
                         [](const ::testing::TestParamInfo<Weapon>& info) {
                           // GoogleTest needs distinct names for the rows. SideGuns appears twice,
                           // so the row at x = -12 becomes SideGunsLeft and the one at x = 12
                           // keeps the plain name.
                           return std::string(info.param.name) + (info.param.enemyAt.x < 0 ? "Left" : "");
                         });

}  // namespace
}  // namespace ih
