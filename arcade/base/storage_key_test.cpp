/*
 * Checks how a storable object gets the key it is saved under: the names of the buildings around
 * it, outermost first, then its own name, joined by underscores. The nearest building above the
 * object starts the chain, and `owner` links lead on from there, not the transform parents. The
 * key is worked out at the first read and then kept, so tests finish their hierarchy before
 * reading it.
 */
#include <gtest/gtest.h>

#include "arcade/base/BuildingBase.h"
#include "arcade/base/StorableBehaviour.h"
#include "arcade/base/testing/ArcadeTest.h"

namespace ih {
namespace {

class StorageKeyTest : public ArcadeTest {
 protected:
  // A building object named `name` under `parent`, owned by `owner`.
  BuildingBase* Building(const std::string& name, Transform* parent, BuildingBase* owner) {
    // The owner can be set after the component is added because nothing reads the key before then.
    auto* b = GameObject::Create(name, parent)->AddComponent<BuildingBase>();
    b->owner = owner;
    return b;
  }
  StorableBehaviour* Storable(const std::string& name, Transform* parent) {
    return GameObject::Create(name, parent)->AddComponent<StorableBehaviour>();
  }
};

// A building built by a site is named after the site and placed under it, owned by the site's building:
// Town > site Bakery > building Bakery > Shelf.
TEST_F(StorageKeyTest, KeysFollowTheBuildingNesting) {
  BuildingBase* town = Building("Town", nullptr, nullptr);
  Transform* bakerySite = &GameObject::Create("Bakery", &town->transform())->transform();
  BuildingBase* bakery = Building("Bakery", bakerySite, town);
  Transform* farmSite = &GameObject::Create("Farm", &town->transform())->transform();
  BuildingBase* farm = Building("Farm", farmSite, town);
  Transform* barnSite = &GameObject::Create("Barn", &farm->transform())->transform();
  BuildingBase* barn = Building("Barn", barnSite, farm);

  // Only buildings add to a key. The site "Bakery" is a plain object, so a pad on it belongs to
  // Town and becomes "Town_Pad"; "Yard" likewise leaves no trace in the pile's key.
  const struct {
    const char* what;
    std::string key;
    std::string expected;
  } cases[] = {
      {"shelf in the bakery", Storable("Shelf", &bakery->transform())->storageKey(), "Town_Bakery_Shelf"},
      {"the barn itself", barn->storageKey(), "Town_Farm_Barn"},
      {"a pile deep in the barn", Storable("Pile", &GameObject::Create("Yard", &barn->transform())->transform())->storageKey(),
       "Town_Farm_Barn_Pile"},
      {"a pad on the town's own site", Storable("Pad", bakerySite)->storageKey(), "Town_Pad"},
      {"the first building", town->storageKey(), "Town"},
      {"no building above", Storable("Loose", nullptr)->storageKey(), "Loose"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.key, c.expected) << c.what;
}

TEST_F(StorageKeyTest, TheKeyIsFixedAtItsFirstReadUnlessWritten) {
  BuildingBase* town = Building("Town", nullptr, nullptr);
  StorableBehaviour* s = Storable("Shelf", &town->transform());
  // This first read is what fixes the key.
  ASSERT_EQ(s->storageKey(), "Town_Shelf");

  // Changes everything the key was made from: the object's name, its parent and the building's
  // name.
  s->gameObject().set_name("Renamed");
  s->transform().SetParent(nullptr);
  town->gameObject().set_name("City");
  EXPECT_EQ(s->storageKey(), "Town_Shelf");

  // Writing a key replaces even one that has already been read.
  s->set_storageKey("Explicit");
  EXPECT_EQ(s->storageKey(), "Explicit");
}

TEST_F(StorageKeyTest, AnExplicitKeyWinsOverTheDerivedOne) {
  BuildingBase* town = Building("Town", nullptr, nullptr);
  StorableBehaviour* s = Storable("Shelf", &town->transform());
  s->set_storageKey("Mine");
  EXPECT_EQ(s->storageKey(), "Mine");
}

TEST_F(StorageKeyTest, ABuildingUnderAnInactiveParentStillNamesTheKey) {
  BuildingBase* town = Building("Town", nullptr, nullptr);
  GameObject* hidden = GameObject::Create("Hidden", &town->transform());
  // The search upwards must include inactive objects, or the key would shrink to "Shelf".
  hidden->SetActive(false);
  EXPECT_EQ(Storable("Shelf", &hidden->transform())->storageKey(), "Town_Shelf");
}

TEST_F(StorageKeyTest, OwnersThatLoopEndWithAnErrorInsteadOfHanging) {
  BuildingBase* a = Building("A", nullptr, nullptr);
  BuildingBase* b = Building("B", nullptr, a);
  // Closes the loop, which needs both buildings to exist first.
  a->owner = b;
  const std::string key = b->storageKey();
  EXPECT_TRUE(log_->Contains("its owners form a loop"));
  // Only the end is compared, since what precedes it depends on where the walk gives up. A key
  // shorter than four characters would make substr throw.
  EXPECT_EQ(key.substr(key.size() - 4), "_A_B");
}

}  // namespace
}  // namespace ih
