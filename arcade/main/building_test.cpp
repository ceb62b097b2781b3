/*
 * Puts up a shop from templates and checks how its sites turn into buildings. Open makes a Floors
 * that instantiates the town template, and the tests then call Build on the live sites and
 * RefreshConstructors on the shop to show those whose dependencies are built. Storage keys come
 * from the nesting of shop and buildings, and the marks that a site was shown are kept in Prefs,
 * so they outlast a Restart while the templates do not. Changes to a template must be made before
 * the copy they are meant for is instantiated. The last tests cover activators and the shop's
 * floor zone.
 */
#include <gtest/gtest.h>

#include "arcade/base/FieldsConfig.h"
#include "arcade/base/StorableBehaviour.h"
#include "arcade/base/testing/ArcadeTest.h"
#include "arcade/main/Activators.h"
#include "arcade/main/Building.h"
#include "arcade/main/Constructor.h"
#include "arcade/main/ConstructorDependency.h"
#include "arcade/main/Floors.h"
#include "arcade/main/MoneyStackerGeneric.h"
#include "arcade/main/MoneyStackerPerformance.h"
#include "arcade/main/PlayerProductStackerCleaner.h"
#include "arcade/main/ProductContainer.h"
#include "arcade/main/Shop.h"
#include "arcade/main/SimpleProductContainerSequencer.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/TypeRegistry.h"
#include "ui/CameraFocusManager.h"

namespace ih {
namespace {

// A behaviour that only says whether it is enabled.
class Lamp : public Behaviour {};
// Registered without fields or methods, because the tests read nothing but its enabled state.
IH_COMPONENT(Lamp, Behaviour) {}

class BuildingTest : public ArcadeTest {
 protected:
  void SetUp() override {
    ArcadeTest::SetUp();
    MakeTemplates();
  }
  // The town: a shop with three sites. Bakery stands free, Farm needs Bakery, Market needs both. The
  // bakery's building has a saved Shelf; the farm's has a site Barn of its own.
  void MakeTemplates() {
    // The barn comes first because the farm's own site points to it, just as the farm and bakery
    // must exist before the town's sites do.
    barnT_ = Template("BarnHouse")->AddComponent<Building>();

    GameObject* farm = Template("FarmHouse");
    farmT_ = farm->AddComponent<Building>();
    GameObject* barnSite = GameObject::CreateTemplate("Barn");
    barnSite->transform().SetParent(&farm->transform());
    barnSite->AddComponent<Constructor>()->constructionTemplate = barnT_;

    GameObject* bakery = Template("BakeryHouse");
    bakeryT_ = bakery->AddComponent<Building>();
    GameObject* shelf = GameObject::CreateTemplate("Shelf");
    shelf->transform().SetParent(&bakery->transform());
    shelf->AddComponent<StorableBehaviour>();
    shelf->AddComponent<BoxCollider>();
    shelf->AddComponent<Lamp>();
    GameObject* off = GameObject::CreateTemplate("Off");
    off->transform().SetParent(&bakery->transform());
    // This lamp is off by design. It tells a building that restores its parts' states from one
    // that simply switches everything on.
    off->AddComponent<Lamp>()->set_enabled(false);

    GameObject* town = Template("Town");
    townT_ = town->AddComponent<Shop>();
    // Makes a site directly under the town. The building may be null, as for Market, which then
    // has nothing to put up but still counts its dependencies and switches its activators.
    auto site = [&](const char* name, BuildingBase* builds) {
      GameObject* s = GameObject::CreateTemplate(name);
      s->transform().SetParent(&town->transform());
      auto* c = s->AddComponent<Constructor>();
      c->constructionTemplate = builds;
      return c;
    };
    Constructor* bakerySite = site("Bakery", bakeryT_);
    Constructor* farmSite = site("Farm", farmT_);
    Constructor* marketSite = site("Market", nullptr);
    // The lists name sites of the template, yet in the live shop it is the copies that count:
    // building the live Bakery is what makes the live Farm appear.
    farmSite->gameObject().AddComponent<ConstructorDependency>()->constructors = {bakerySite};
    marketSite->gameObject().AddComponent<ConstructorDependency>()->constructors = {bakerySite, farmSite};
  }
  // A fresh scene: the floor plan, and a camera focus manager that only collects what it is asked.
  Shop* Open() {
    // The focus manager exists before the shop does, so a request made as early as the shop's
    // first frame would be collected too.
    focus_ = GameObject::Create("Focus")->AddComponent<CameraFocusManager>();
    focus_->waitDuration = 100;  // keeps each request in the history for the test to read
    GameObject::Create("Floors")->AddComponent<Floors>()->shops = {townT_};
    // Floors puts the shop up in this step. If it built nothing, the search below finds no Town
    // and the result is null.
    Step();
    GameObject* town = world().Find("Town");
    return town ? town->GetComponent<Shop>() : nullptr;
  }
  // Looks among the town's direct children and does not check the result, so the name must be one
  // of the town's sites.
  Constructor* Site(Shop* town, const char* name) {
    return town->transform().Find(name)->GetComponent<Constructor>();
  }
  // Gives the names in the order asked. An object destroyed since then still takes a place in the
  // list, so the count stays right.
  std::vector<std::string> Asked() const {
    std::vector<std::string> out;
    for (auto& a : focus_->history) out.push_back(a ? a->name() : "<gone>");
    return out;
  }

  // These point into the current world and are stale after a Restart until MakeTemplates has run
  // again.
  Building *barnT_ = nullptr, *farmT_ = nullptr, *bakeryT_ = nullptr;
  Shop* townT_ = nullptr;
  CameraFocusManager* focus_ = nullptr;
};

TEST_F(BuildingTest, TheFloorPlanPutsUpTheFirstShopUnownedUnderItsOwnName) {
  Shop* town = Open();
  ASSERT_NE(town, nullptr);
  EXPECT_EQ(town->owner.get(), nullptr);
  // With no owner above it, the shop's key is its bare name, and the keys of everything inside
  // begin with it.
  EXPECT_EQ(town->storageKey(), "Town");
  EXPECT_EQ(town->transform().parent(), nullptr);
  EXPECT_TRUE(Site(town, "Bakery")->gameObject().activeSelf()) << "no dependencies: shown from the start";
  EXPECT_TRUE(Site(town, "Bakery")->available) << "not grown in: takes payment at once";
  EXPECT_FALSE(Site(town, "Farm")->gameObject().activeSelf());
  EXPECT_FALSE(Site(town, "Market")->gameObject().activeSelf());
  EXPECT_TRUE(Asked().empty());
}

TEST_F(BuildingTest, BuiltBuildingsAreNamedAfterTheirSitesAndKeyedByTheNesting) {
  Shop* town = Open();
  Site(town, "Bakery")->Build(false);
  Site(town, "Farm")->Build(false);
  Transform* bakery = Site(town, "Bakery")->transform().Find("Bakery");
  ASSERT_NE(bakery, nullptr) << "under the site, named after it";
  EXPECT_EQ(bakery->GetComponent<Building>()->owner.get(), town);
  // In the scene a site Bakery holds a building Bakery, but the site adds nothing to the key. It
  // is Town_Bakery_Shelf, with Bakery once.
  EXPECT_EQ(bakery->Find("Shelf")->GetComponent<StorableBehaviour>()->storageKey(), "Town_Bakery_Shelf");

  Building* farm = Site(town, "Farm")->transform().Find("Farm")->GetComponent<Building>();
  Constructor* barnSite = farm->transform().Find("Barn")->GetComponent<Constructor>();
  EXPECT_EQ(barnSite->ownerBuilding.get(), farm);
  // The same holds one level down: the barn stands on a site inside the farm, and its key names
  // the shop, the farm and the barn.
  barnSite->Build(false);
  Building* barn = barnSite->transform().Find("Barn")->GetComponent<Building>();
  EXPECT_EQ(barn->storageKey(), "Town_Farm_Barn");
}

// Whatever reads the key of a saved piece of a building in the very frame a site builds it (before the piece's
// own first frame) reads the key of the nesting: the building is named and owned as it is made.
TEST_F(BuildingTest, SavedPiecesOfAJustBuiltBuildingAreKeyedByTheNestingFromTheirFirstRead) {
  // The pieces are added to the bakery's template before anything is built from it, so the live
  // building has them from the start.
  GameObject* bakery = &bakeryT_->gameObject();
  auto piece = [&](const char* name) {
    GameObject* g = GameObject::CreateTemplate(name);
    g->transform().SetParent(&bakery->transform());
    return g;
  };
  GameObject* crates = piece("Crates");
  crates->AddComponent<SimpleProductContainerSequencer>();
  crates->AddComponent<ProductContainer>()->isPermanent = true;
  piece("BlockPile")->AddComponent<MoneyStackerPerformance>()->isPermanent = true;
  piece("GridPile")->AddComponent<MoneyStackerGeneric>();
  Shop* town = Open();
  // No step follows, so the keys below are read before the new pieces have had a frame. A key
  // settled too early, without the building's name or owner, would show here.
  Site(town, "Bakery")->Build(false);
  Transform* built = Site(town, "Bakery")->transform().Find("Bakery");
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->Find("Crates")->GetComponent<ProductContainer>()->storageKey(), "Town_Bakery_Crates");
  EXPECT_EQ(built->Find("BlockPile")->GetComponent<MoneyStackerPerformance>()->storageKey(), "Town_Bakery_BlockPile");
  // The generic pile puts its own prefix and suffix around the key, so the nesting has to be right
  // inside a longer string.
  EXPECT_EQ(built->Find("GridPile")->GetComponent<MoneyStackerGeneric>()->totalMoneyKey(),
            "MoneyStacker_Town_Bakery_GridPile_total_money");
}

TEST_F(BuildingTest, SitesAppearWhenTheirDependenciesAreBuiltAndTheCameraShowsEachOncePerInstall) {
  Shop* town = Open();
  Site(town, "Bakery")->Build(true);
  // Build alone is not relied on to show the next sites; the refresh goes through the
  // dependencies. Farm needs only the bakery and appears, while Market still lacks the farm.
  town->RefreshConstructors();
  EXPECT_TRUE(Site(town, "Farm")->gameObject().activeSelf());
  EXPECT_FALSE(Site(town, "Market")->gameObject().activeSelf()) << "needs the farm too";
  EXPECT_EQ(Asked(), (std::vector<std::string>{"Farm"}));

  Site(town, "Farm")->Build(true);
  town->RefreshConstructors();
  // The second refresh finds Market already shown and must not ask the camera again.
  town->RefreshConstructors();
  EXPECT_TRUE(Site(town, "Market")->gameObject().activeSelf());
  EXPECT_EQ(Asked(), (std::vector<std::string>{"Farm", "Market"})) << "each asked once";
  EXPECT_EQ(Prefs::GetInt("Town_Market_focused"), 1);

  // The next run: the pads' saved payments build the sites again, without animation.
  Restart();
  MakeTemplates();  // the old world took its templates with it
  // Open makes a new focus manager with an empty history. What keeps the camera from being asked
  // again is therefore the saved mark in Prefs, not anything held in memory.
  town = Open();
  Site(town, "Bakery")->Build(false);
  Site(town, "Farm")->Build(false);
  town->RefreshConstructors();
  EXPECT_TRUE(Site(town, "Market")->gameObject().activeSelf());
  EXPECT_TRUE(Asked().empty()) << "already shown on this install";
}

TEST_F(BuildingTest, ASiteWithoutFocusNeverAsksTheCamera) {
  // Set on the template before Open, so that the live site is made with it.
  Site(townT_, "Farm")->focusWhenUnlocked = false;
  Shop* town = Open();
  Site(town, "Bakery")->Build(false);
  town->RefreshConstructors();
  EXPECT_TRUE(Site(town, "Farm")->gameObject().activeSelf());
  EXPECT_TRUE(Asked().empty());
  // No mark is written either, since the camera never showed this site.
  EXPECT_FALSE(Prefs::HasKey("Town_Farm_focused"));
}

TEST_F(BuildingTest, ABuildingThatGrowsInIsInertUntilItHasGrown) {
  Shop* town = Open();
  Constructor* site = Site(town, "Bakery");
  site->Build(true);
  Building* bakery = site->transform().Find("Bakery")->GetComponent<Building>();
  Transform* shelf = bakery->transform().Find("Shelf");
  Lamp* off = bakery->transform().Find("Off")->GetComponent<Lamp>();
  EXPECT_EQ(bakery->transform().localScale(), Vector3::zero());
  EXPECT_FALSE(shelf->GetComponent<Lamp>()->enabled());
  EXPECT_FALSE(shelf->GetComponent<BoxCollider>()->enabled());
  EXPECT_FALSE(bakery->enabled()) << "the building's own behaviour too";

  // The duration is 0.3 s by default, so this looks at 0.15 s, when the scale is between 0 and 1
  // and the parts are still off. The second wait ends at 0.35 s, just past the end.
  StepSeconds(bakery->appearDuration * 0.5f);
  EXPECT_GT(bakery->transform().localScale().x, 0);
  EXPECT_LT(bakery->transform().localScale().x, 1);
  EXPECT_FALSE(shelf->GetComponent<Lamp>()->enabled());
  StepSeconds(bakery->appearDuration * 0.5f + 0.05f);
  EXPECT_EQ(bakery->transform().localScale(), Vector3::one());
  EXPECT_TRUE(shelf->GetComponent<Lamp>()->enabled());
  EXPECT_TRUE(shelf->GetComponent<BoxCollider>()->enabled());
  EXPECT_FALSE(off->enabled()) << "back to its designed state, not simply on";
}

TEST_F(BuildingTest, SitesOfABuildingThatGrewInTakePayment) {
  Shop* town = Open();
  Site(town, "Bakery")->Build(false);
  Site(town, "Farm")->Build(true);
  // Longer than the 0.3 s of growing in. The barn's site is a part of the farm, so it is held back
  // with the rest until then.
  StepSeconds(0.4f);
  EXPECT_TRUE(Site(town, "Farm")->transform().Find("Farm/Barn")->GetComponent<Constructor>()->available);
}

TEST_F(BuildingTest, ASiteBuildsOnce) {
  Shop* town = Open();
  Constructor* site = Site(town, "Bakery");
  site->Build(false);
  // The second call asks for animation and still does nothing: there is one child, not two.
  site->Build(true);
  EXPECT_EQ(site->transform().childCount(), 1);
  EXPECT_TRUE(site->isBuilt());
}

TEST_F(BuildingTest, DesignerOverridesReachABuildingByItsNewName) {
  FieldItemConfig entry;
  entry.type = "Building";
  // The template is called BakeryHouse, so the entry can match only after the site has given the
  // building its own name. The farm has no entry and shows the default of 0.3.
  entry.sceneObjectName = "Bakery";
  entry.field = "appearDuration";
  entry.floatValue = 2.5f;
  GameObject::Create("Config")->AddComponent<FieldsConfig>()->fields = {entry};
  Shop* town = Open();
  Site(town, "Bakery")->Build(true);
  Site(town, "Farm")->Build(true);
  EXPECT_EQ(Site(town, "Bakery")->transform().Find("Bakery")->GetComponent<Building>()->appearDuration, 2.5f);
  EXPECT_EQ(Site(town, "Farm")->transform().Find("Farm")->GetComponent<Building>()->appearDuration, 0.3f);
}

TEST_F(BuildingTest, FloorsWithoutAShopSayWhy) {
  GameObject::Create("Floors")->AddComponent<Floors>();
  Step();
  EXPECT_TRUE(log_->Contains("Floors on 'Floors': no shop template; nothing is built"));
}

// ---- activators ----

TEST_F(BuildingTest, ActivatorsShowTheSceneBeforeAndAfterBuilding) {
  GameObject* a = GameObject::Create("A");
  GameObject* b = GameObject::Create("B");
  auto* wall = GameObject::Create("Wall")->AddComponent<BoxCollider>();
  auto* objects = GameObject::Create("Objects")->AddComponent<SceneObjectActivator>();
  objects->objects = {a};
  auto* colliders = GameObject::Create("Colliders")->AddComponent<ColliderActivator>();
  colliders->colliders = {wall};
  auto* swap = GameObject::Create("Swap")->AddComponent<SceneObjectActivationController>();
  swap->activateObjects = {a};
  swap->deactivateObjects = {b};

  // Preparing with false switches the targets off and activating with true switches them on. The
  // second argument differs between the two Activate calls, and both still switch on.
  objects->Prepare(false);
  colliders->Prepare(false);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_FALSE(wall->enabled());
  objects->Activate(true, false);
  colliders->Activate(true, true);
  EXPECT_TRUE(a->activeSelf());
  EXPECT_TRUE(wall->enabled());

  // The arguments are the reverse of those above, yet the result is again the state before
  // building and then the one after. This controller goes by which method is called.
  swap->Prepare(true);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_TRUE(b->activeSelf());
  swap->Activate(false, false);
  EXPECT_TRUE(a->activeSelf()) << "the state is not used";
  EXPECT_FALSE(b->activeSelf());
}

TEST_F(BuildingTest, ASitesActivatorsArePreparedWithItsBuildingAndSwitchedWhenItBuilds) {
  // The switch is put on the template's site and names the template's sign. The live switch must
  // act on the live sign, which is the one checked below.
  auto* roadSwitch = Site(townT_, "Market")->gameObject().AddComponent<SceneObjectActivator>();
  GameObject* sign = GameObject::CreateTemplate("Sign");
  sign->transform().SetParent(&townT_->transform());
  roadSwitch->objects = {sign};
  Shop* town = Open();
  // Stays null when the sign is not found, so that the assertion reports it before anything is
  // read through the pointer.
  GameObject* liveSign = town->transform().Find("Sign") ? &town->transform().Find("Sign")->gameObject() : nullptr;
  ASSERT_NE(liveSign, nullptr);
  EXPECT_FALSE(liveSign->activeSelf()) << "prepared as before building";
  // Market has no building template and its site is still hidden, but building it switches its
  // activators all the same.
  Site(town, "Market")->Build(false);
  EXPECT_TRUE(liveSign->activeSelf());
}

// ---- the shop's floor zone ----

TEST_F(BuildingTest, AShopsWallCleanerCoversItsFloor) {
  GameObject* shopGo = GameObject::Create("Shop");
  auto* shop = shopGo->AddComponent<Shop>();
  GameObject* floor = GameObject::Create("Floor");
  floor->ReplaceTransform<RectTransform>()->set_sizeDelta({6, 4});
  floor->transform().SetParent(&shopGo->transform());
  // The cast holds because ReplaceTransform has just given the floor a RectTransform.
  shop->layout = static_cast<RectTransform*>(&floor->transform());
  auto* cleaner = GameObject::Create("Walls", &shopGo->transform())->AddComponent<WallsProductStackerCleaner>();
  Step();
  auto* box = cleaner->GetComponent<BoxCollider>();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isTrigger);
  EXPECT_EQ(box->center, (Vector3{0, 1, 0}));
  // The floor's 6 x 4 lies in x and z and grows by half a unit on each side, to 7 and 5. The box
  // is 2 high around y = 1, so it stands on the floor from 0 to 2.
  EXPECT_EQ(box->size, (Vector3{7, 2, 5}));
}

}  // namespace
}  // namespace ih
