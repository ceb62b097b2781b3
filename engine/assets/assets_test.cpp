/*
 * Loads JSON test data through Resources and AssetStore and checks the object trees, records and
 * scene that come out. A few small reflected types give the loader fields of many kinds to fill,
 * and the limits on them give it values to refuse. The fixture points the asset root at a folder
 * of good files; the test for errors switches to a folder of broken ones. Checks compare pointers
 * as well as values, because a reference must land on the right object: inside the same copy for
 * its own parts, on the one shared asset for other files.
 */
#include <gtest/gtest.h>

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/reflect/Instantiate.h"

namespace ih {
namespace {

enum class UnitMode { Idle, Guard, Chase };
// The numbers are written out by hand, so they must stay in step with the enumerators: "Guard" has
// to map to 1 for the Tank check on `mode` to hold.
IH_ENUM(UnitMode, {{"Idle", 0}, {"Guard", 1}, {"Chase", 2}});

struct WaveDef {
  int count = 0;
  // The second wave of the Tank's configuration leaves this key out and is checked against 0.25,
  // so changing the default here breaks that check.
  float delay = 0.25f;
};
// The strings are the JSON keys, and they also appear in error paths, as in "/waves/1/count" for
// the second wave.
IH_RECORD(WaveDef) {
  t.Field("count", &WaveDef::count).NotNegative();
  t.Field("delay", &WaveDef::delay);
}

class TestConfig : public AssetRecord {
 public:
  float speed = 1;
  int cost = 0;
  int limit = -1;  // -1: none
  Ref<GameObject> spawn;
  AnimationCurve curve;
  std::vector<WaveDef> waves;
};
IH_ASSET(TestConfig, AssetRecord) {
  t.Field("speed", &TestConfig::speed);
  t.Field("cost", &TestConfig::cost).NotNegative();
  // The bound is inclusive: -1, the value for no limit, loads, while -2 is refused with "must be
  // at least -1, found -2".
  t.Field("limit", &TestConfig::limit).Minimum(-1);
  t.Field("spawn", &TestConfig::spawn);
  t.Field("curve", &TestConfig::curve);
  t.Field("waves", &TestConfig::waves);
}

class TestUnit : public Behaviour {
 public:
  float energy = 1;
  float ammo = 0;
  // The type of the Ref decides what a path to an object yields: here the TestUnit on that object,
  // for `muzzle` its Transform.
  Ref<TestUnit> turret;
  Ref<Transform> muzzle;
  Ref<GameObject> shell;
  Ref<TestConfig> config;
  Color tint = Color::white();
  std::vector<Vector3> waypoints;
  UnitMode mode = UnitMode::Idle;
};
IH_COMPONENT(TestUnit, Behaviour) {
  t.Field("energy", &TestUnit::energy);
  t.Field("ammo", &TestUnit::ammo).NotNegative();
  t.Field("turret", &TestUnit::turret);
  t.Field("muzzle", &TestUnit::muzzle);
  t.Field("shell", &TestUnit::shell);
  t.Field("config", &TestUnit::config);
  t.Field("tint", &TestUnit::tint);
  t.Field("waypoints", &TestUnit::waypoints);
  t.Field("mode", &TestUnit::mode);
}

const std::filesystem::path kData = std::filesystem::path(IH_SOURCE_DIR) / "engine/assets/testdata";

// Each test gets a fresh fixture and so a fresh World. Loaded assets live as long as their world,
// so nothing cached by one test reaches the next.
class AssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Resources::SetRoot(kData / "good");
    Log::SetConsole(false);
  }
  // The console setting is static and outlives the fixture, so it is put back for whatever runs
  // next.
  void TearDown() override { Log::SetConsole(true); }
  World world;
};

TEST_F(AssetsTest, TemplateWithChildrenComponentRefsAndAssetRefsLoads) {
  auto* tank = Resources::Load<GameObject>("templates/Tank");
  ASSERT_NE(tank, nullptr);
  EXPECT_TRUE(tank->isTemplate());
  EXPECT_EQ(tank->name(), "Tank");
  EXPECT_EQ(tank->tag(), "Enemy");
  EXPECT_EQ(tank->layer(), 3);
  auto* unit = tank->GetComponent<TestUnit>();
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->energy, 5);
  Transform* turret = tank->transform().Find("Hull/Turret");
  ASSERT_NE(turret, nullptr);
  EXPECT_EQ(unit->turret.get(), turret->gameObject().GetComponent<TestUnit>());
  EXPECT_FALSE(unit->turret->enabled());
  EXPECT_EQ(unit->muzzle.get(), turret->Find("Muzzle"));
  EXPECT_FALSE(unit->muzzle->gameObject().activeSelf());
  EXPECT_EQ(unit->muzzle->localScale(), (Vector3{0.5f, 0.5f, 0.5f}));
  // Comparing pointers shows that the reference and a later load by path give the same cached
  // object, not two equal ones.
  EXPECT_EQ(unit->shell.get(), Resources::Load<GameObject>("templates/Shell"));
  ASSERT_TRUE(unit->config);
  EXPECT_EQ(unit->config->speed, 12.5f);
  EXPECT_EQ(unit->config->limit, -1) << "its least value is allowed";
  EXPECT_EQ(unit->config->spawn.get(), unit->shell.get()) << "one asset, loaded once";
  EXPECT_FLOAT_EQ(unit->config->curve.Evaluate(0.5f), 5.f);
  ASSERT_EQ(unit->config->waves.size(), 2u);
  EXPECT_EQ(unit->config->waves[1].count, 1);
  EXPECT_EQ(unit->config->waves[1].delay, 0.25f) << "a field the file leaves out keeps its default";
  EXPECT_EQ(unit->tint, (Color{1, 128 / 255.f, 0, 1}));
  EXPECT_EQ(unit->waypoints, (std::vector<Vector3>{{0, 0, 1}, {2, 0, 3}}));
  EXPECT_EQ(unit->mode, UnitMode::Guard);
  EXPECT_NEAR(tank->transform().eulerAngles().y, 90.f, 1e-3);

  // The live copy's refs point into the copy; asset refs stay on the shared assets.
  GameObject* live = Instantiate(*tank);
  auto* lu = live->GetComponent<TestUnit>();
  EXPECT_EQ(lu->turret.get(), live->transform().Find("Hull/Turret")->gameObject().GetComponent<TestUnit>());
  EXPECT_EQ(lu->shell.get(), unit->shell.get());
}

TEST_F(AssetsTest, SceneRefsReachAcrossRootsAndTheSceneLoadsLive) {
  ASSERT_TRUE(world.LoadSceneNow("Arena"));
  GameObject* spawner = world.Find("Spawner");
  GameObject* target = world.Find("Target");
  ASSERT_TRUE(spawner && target);
  EXPECT_FALSE(spawner->isTemplate());
  auto* su = spawner->GetComponent<TestUnit>();
  EXPECT_EQ(su->turret.get(), target->GetComponent<TestUnit>());
  EXPECT_EQ(su->muzzle.get(), target->transform().Find("Aim"));
  EXPECT_EQ(world.activeScene().name, "Arena");
}

TEST_F(AssetsTest, BrokenFilesNameTheFileAndTheJsonPath) {
  // Replaces the root chosen in SetUp before this test has loaded anything.
  Resources::SetRoot(kData / "broken");
  // An empty `where` skips the check of the JSON path; `what` need only be part of the message.
  struct Case {
    const char* asset;
    const char* where;
    const char* what;
  };
  // The last case is 2^32 - 100: cut to 32 bits it would turn into -100, so the message must show
  // the full number.
  Case cases[] = {
      {"unknown_type", "/components/1/type", "unknown component type 'Flamethrower'"},
      {"unknown_field", "/components/0/armour", "'TestUnit' has no field 'armour'"},
      {"wrong_value", "/children/0/components/0/energy", "expected a number, found a string"},
      {"dangling_ref", "/components/0/muzzle", "no object 'Hull/Nowhere'"},
      {"missing_asset", "", "DoesNotExist"},
      {"not_json", "", "not valid JSON"},
      {"self_include", "/template", "includes itself"},
      // Numbers marked not negative, in a record, in a list of records and on a component.
      {"negative_cost", "/cost", "must not be negative, found -5"},
      {"negative_in_list", "/waves/1/count", "must not be negative, found -1"},
      {"negative_field", "/components/0/ammo", "must not be negative, found -0.5"},
      {"below_minimum", "/limit", "must be at least -1, found -2"},
      // A whole number past its field's type is refused, not wrapped round.
      {"past_int", "/waves/0/count", "expected a whole number from -2147483648 to 2147483647, found 4294967196"},
  };
  for (const Case& c : cases) {
    try {
      // Goes to the store directly, since Resources::Load turns the exception into null and a log
      // entry.
      AssetStore::Current().Load(c.asset);
      ADD_FAILURE() << c.asset << " loaded";
    } catch (const AssetError& e) {
      // The error must name the file being loaded even when the fault lies in a reference:
      // "missing_asset" reports missing_asset.json, with DoesNotExist only in the message.
      EXPECT_NE(e.file().find(std::string(c.asset) + ".json"), std::string::npos) << e.what();
      if (*c.where) {
        EXPECT_EQ(e.jsonPath(), c.where) << e.what();
      }
      EXPECT_NE(std::string(e.what()).find(c.what), std::string::npos) << e.what();
    }
  }
  // Through the non-throwing path the game gets null and a logged error.
  LogCapture cap;
  // This file already failed in the loop above, so a failed load must not leave an object behind
  // that a second request would return.
  EXPECT_EQ(Resources::Load<GameObject>("unknown_field"), nullptr);
  EXPECT_TRUE(cap.Contains("armour"));
  // One message per broken file, matching the twelve cases above; a file added to the broken
  // folder changes this number.
  EXPECT_EQ(AssetStore::Current().ValidateAll().size(), 12u);
}

TEST_F(AssetsTest, ValidatingTheGoodFolderFindsNothing) {
  EXPECT_TRUE(AssetStore::Current().ValidateAll().empty());
}

TEST_F(AssetsTest, LoadAllListsAFolderByName) {
  auto all = Resources::LoadAll<GameObject>("templates");
  // Stops the test before the indexing below if the count is off. A new template in the good
  // folder has to be added here.
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0]->name(), "Convoy");
  EXPECT_EQ(all[1]->name(), "Shell");
  EXPECT_EQ(all[2]->name(), "Tank");
}

TEST_F(AssetsTest, ANodeCanBeACopyOfAnotherTemplateWithItsOwnChanges) {
  auto* convoy = Resources::Load<GameObject>("templates/Convoy");
  ASSERT_NE(convoy, nullptr);
  ASSERT_EQ(convoy->transform().childCount(), 2);
  GameObject& first = convoy->transform().GetChild(0)->gameObject();
  GameObject& second = convoy->transform().GetChild(1)->gameObject();
  // The first copy keeps the template's name, while the second replaces it and sets a position.
  EXPECT_EQ(first.name(), "Tank");
  EXPECT_EQ(second.name(), "Second");
  EXPECT_EQ(second.transform().localPosition(), (Vector3{5, 0, 0}));
  EXPECT_EQ(second.tag(), "Enemy") << "the copy keeps what the template sets";
  // The copy's own references point into the copy, not into the shared template.
  auto* u = second.GetComponent<TestUnit>();
  Transform* turret = second.transform().Find("Hull/Turret");
  ASSERT_TRUE(u && turret);
  EXPECT_EQ(u->turret.get(), turret->gameObject().GetComponent<TestUnit>());
  EXPECT_EQ(u->shell.get(), Resources::Load<GameObject>("templates/Shell"));
  // Refs from outside reach into the copies by path.
  Transform* flag = second.transform().Find("Flag");
  ASSERT_NE(flag, nullptr);
  // Flag exists only in this copy, yet its reference resolves to the same turret that the copied
  // unit uses.
  EXPECT_EQ(flag->gameObject().GetComponent<TestUnit>()->turret.get(), u->turret.get());
  EXPECT_EQ(convoy->GetComponent<TestUnit>()->muzzle.get(), turret->Find("Muzzle"));
  // Adding Flag to the copy must leave the shared Tank unchanged.
  EXPECT_EQ(Resources::Load<GameObject>("templates/Tank")->transform().Find("Flag"), nullptr);
}

TEST_F(AssetsTest, ForgettingSinceAMarkDropsOnlyWhatCameAfterIt) {
  AssetStore& store = AssetStore::Current();
  // Held in a Ref, not a raw pointer, because a Ref tests false once its object is deleted, which
  // the checks after ForgetSince depend on.
  Ref<GameObject> shell = Resources::Load<GameObject>("templates/Shell");
  ASSERT_TRUE(shell);
  // Taken between Shell and Tank, so that Tank, which refers to Shell, falls after the mark while
  // Shell stays before it.
  AssetStore::Mark mark = store.MarkNow();

  Ref<GameObject> tank = Resources::Load<GameObject>("templates/Tank");
  Ref<TestConfig> config = Resources::Load<TestConfig>("records/TankConfig");
  ASSERT_TRUE(tank && config);
  ASSERT_TRUE(world.LoadSceneNow("Arena"));
  // The reference "No" matches no object, so the load fails partway and ForgetSince also has the
  // remains of a failed load to drop.
  EXPECT_THROW(store.LoadFromText("templates/Junk", R"({"components": [{"type": "TestUnit", "muzzle": {"ref": "No"}}]})",
                                  "Junk.json"),
               AssetError);
  // ForgetSince requires live copies of the dropped templates to be gone, so the scene's objects
  // are destroyed first.
  for (GameObject* g : world.RootObjects()) world.DestroyImmediate(g);

  store.ForgetSince(mark);
  EXPECT_FALSE(tank) << "loaded after the mark: deleted";
  EXPECT_FALSE(config);
  EXPECT_EQ(Resources::Load<GameObject>("templates/Shell"), shell.get()) << "loaded before: still cached";
  // What was forgotten loads again from its file, scenes included.
  Resources::Load<GameObject>("templates/Tank");
  ASSERT_TRUE(world.LoadSceneNow("Arena"));
  EXPECT_NE(world.Find("Spawner"), nullptr);
  // The reloaded Tank must link to the Shell kept from before the mark, not to a second one.
  EXPECT_EQ(Resources::Load<GameObject>("templates/Tank")->GetComponent<TestUnit>()->shell.get(), shell.get());
}

}  // namespace
}  // namespace ih
