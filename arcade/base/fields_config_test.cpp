/*
 * Checks how FieldsConfig writes designer overrides into components and which framework calls set
 * that off. Most tests make a config from a list of entries, create objects that hold a Tunable,
 * run Execute or one of the instantiate helpers, and compare the fields with their defaults. The
 * config in force is reached through the static FieldsConfig::Instance, so loops that need a
 * config per case destroy it before making the next.
 */
#include <gtest/gtest.h>

#include <functional>

#include "arcade/base/BehaviourExtensions.h"
#include "arcade/base/FieldsConfig.h"
#include "arcade/base/OrvoConfigurableAttribute.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {
namespace {

// A probe with one field for each scalar kind, plus a vector, a privately registered field and two
// fields with a floor. Its defaults differ from the values Entry() carries, so a field that was
// written can be told from one left alone.
class Tunable : public Behaviour {
 public:
  float speed = 1;
  int count = 2;
  bool open = false;
  std::string label = "none";
  double precise = 0.5;
  Vector3 offset{1, 2, 3};
  float hidden = 4;
  int cost = 5;     // may not go below 0
  int limit = -1;   // -1: none
};
IH_COMPONENT(Tunable, Behaviour) {
  OrvoConfigurableAttribute::Mark(t);
  t.Field("speed", &Tunable::speed);
  t.Field("count", &Tunable::count);
  t.Field("open", &Tunable::open);
  t.Field("label", &Tunable::label);
  t.Field("precise", &Tunable::precise);
  t.Field("offset", &Tunable::offset);
  // The member is public in C++; only this registration makes it private to the override pass.
  t.PrivateField("hidden", &Tunable::hidden);
  t.Field("cost", &Tunable::cost).NotNegative();
  t.Field("limit", &Tunable::limit).Minimum(-1);
}

// Marked through its base only.
class TunableShop : public Tunable {
 public:
  float price = 10;
};
IH_COMPONENT(TunableShop, Tunable) { t.Field("price", &TunableShop::price); }

// Shares the field name speed with Tunable but has no mark, so an entry for it shows that the mark
// is what opens a class to overrides.
class Unmarked : public Behaviour {
 public:
  float speed = 1;
};
IH_COMPONENT(Unmarked, Behaviour) { t.Field("speed", &Unmarked::speed); }

// Fills every value slot whichever field is named, so a value taken from the wrong slot shows up
// in the test. 8.5 is exact in both float and double, which lets the tests compare speed and
// precise with ==.
FieldItemConfig Entry(std::string type, std::string field, std::string object = "") {
  FieldItemConfig e;
  e.type = std::move(type);
  e.field = std::move(field);
  e.sceneObjectName = std::move(object);
  e.floatValue = 8.5f;
  e.intValue = 42;
  e.boolValue = true;
  e.stringValue = "set";
  return e;
}

class FieldsConfigTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetConsole(false); }
  void TearDown() override { Log::SetConsole(true); }

  FieldsConfig* MakeConfig(std::vector<FieldItemConfig> fields) {
    auto* c = GameObject::Create("Config")->AddComponent<FieldsConfig>();
    c->fields = std::move(fields);
    return c;
  }
  // A template with one Tunable on its root.
  GameObject* TunableTemplate(const std::string& name = "Unit") {
    GameObject* t = GameObject::CreateTemplate(name);
    t->AddComponent<Tunable>();
    // The fixture owns the template from here on; callers get a plain pointer that they must not
    // delete.
    templates_.emplace_back(t);
    return t;
  }
  Tunable* LiveTunable(const std::string& name, Transform* parent = nullptr) {
    return GameObject::Create(name, parent)->AddComponent<Tunable>();
  }

  // Declared before templates_ on purpose: members are destroyed in reverse order, so the
  // templates go while the world still exists.
  World world;
  std::vector<std::unique_ptr<GameObject>> templates_;
};

TEST_F(FieldsConfigTest, EachScalarKindIsSetAndOtherFieldsAreLeftAlone) {
  const struct {
    const char* field;
    std::function<bool(const Tunable&)> changed;
  } cases[] = {
      {"speed", [](const Tunable& t) { return t.speed == 8.5f; }},
      {"count", [](const Tunable& t) { return t.count == 42; }},
      {"open", [](const Tunable& t) { return t.open; }},
      {"label", [](const Tunable& t) { return t.label == "set"; }},
      {"precise", [](const Tunable& t) { return t.precise == 8.5; }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.field);
    FieldsConfig* config = MakeConfig({Entry("Tunable", c.field)});
    Tunable* t = LiveTunable("Unit");
    FieldsConfig::Execute(&t->gameObject());
    EXPECT_TRUE(c.changed(*t));
    int changedCount = 0;
    // All five checks run on the same object. A total of 1, together with the check above, proves
    // that the named field changed and the other four did not.
    for (auto& other : cases) changedCount += other.changed(*t) ? 1 : 0;
    EXPECT_EQ(changedCount, 1) << "only the named field";
    DestroyImmediate(&t->gameObject());
    DestroyImmediate(&config->gameObject());
  }
}

// Three entries that must do nothing: a vector field, a privately registered one and a name that
// doesn't exist. The same object serves all three, and the later lists are swapped in through
// Instance without making a new config.
TEST_F(FieldsConfigTest, FieldsThatAreNotPublicScalarsAreUntouched) {
  MakeConfig({Entry("Tunable", "offset")});
  Tunable* a = LiveTunable("A");
  FieldsConfig::Execute(&a->gameObject());
  EXPECT_EQ(a->offset, (Vector3{1, 2, 3}));

  FieldsConfig::Instance->fields = {Entry("Tunable", "hidden")};
  FieldsConfig::Execute(&a->gameObject());
  EXPECT_EQ(a->hidden, 4);

  FieldsConfig::Instance->fields = {Entry("Tunable", "noSuchField")};
  FieldsConfig::Execute(&a->gameObject());
  // There is no field of that name to look at, so speed serves as the witness that nothing else
  // was written instead.
  EXPECT_EQ(a->speed, 1);
}

// A designer override is held to the same floor as the data files: a cost below 0 would pay the player.
TEST_F(FieldsConfigTest, AValueBelowTheFieldsFloorIsRefusedAndTheFieldKeepsItsValue) {
  // Each field gets one value below its floor and one that is allowed; 0 for cost sits exactly on
  // the floor. The first row also tells refusing from clamping: cost stays at 5, where clamping -5
  // would give 0. The limit row can't show that, since its default is the floor itself.
  const struct {
    const char* field;
    int value;
    int expected;
    const char* warning;  // empty: set without a word
  } cases[] = {
      {"cost", -5, 5, "Tunable.cost on 'Unit' not set: must not be negative, found -5"},
      {"cost", 0, 0, ""},
      {"limit", -2, -1, "Tunable.limit on 'Unit' not set: must be at least -1, found -2"},
      {"limit", 7, 7, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.field << " " << c.value);
    LogCapture log;
    FieldItemConfig entry = Entry("Tunable", c.field);
    entry.intValue = c.value;
    FieldsConfig* config = MakeConfig({entry});
    Tunable* t = LiveTunable("Unit");
    FieldsConfig::Execute(&t->gameObject());
    EXPECT_EQ(std::string(c.field) == "cost" ? t->cost : t->limit, c.expected);
    if (*c.warning)
      EXPECT_TRUE(log.Contains(c.warning));
    else
      EXPECT_FALSE(log.Contains("not set"));
    DestroyImmediate(&t->gameObject());
    DestroyImmediate(&config->gameObject());
  }
}

// The first three entries each fail for a different reason: another class, another object name,
// not active. The speed entry is the first that fits, and the open entry after it would fit too
// but comes too late.
TEST_F(FieldsConfigTest, OnlyTheFirstActiveMatchingEntryApplies) {
  FieldItemConfig inactive = Entry("Tunable", "label");
  inactive.active = false;
  MakeConfig({
      Entry("Unmarked", "speed"),
      Entry("Tunable", "count", "Other"),
      inactive,
      Entry("Tunable", "speed"),
      Entry("Tunable", "open"),
  });
  Tunable* t = LiveTunable("Unit");
  FieldsConfig::Execute(&t->gameObject());
  EXPECT_EQ(t->speed, 8.5f);
  EXPECT_FALSE(t->open) << "a second entry for the same class and object is ignored";
  EXPECT_EQ(t->label, "none") << "inactive entries are skipped";
  EXPECT_EQ(t->count, 2) << "another object's entry";
}

// Four entries compete for four objects. The turret under Root fits both the path and the bare
// name and takes the path entry because it is listed first; the one under Wall fits only the bare
// name. The nameless entry at the end catches what no earlier one took.
TEST_F(FieldsConfigTest, EntriesSelectObjectsByNameOrScenePath) {
  MakeConfig({
      Entry("Tunable", "speed", "Root/Turret"),
      Entry("Tunable", "count", "Turret"),
      Entry("Tunable", "label", "Gate"),
      Entry("Tunable", "open"),
  });
  auto* root = GameObject::Create("Root");
  Tunable* pathTurret = LiveTunable("Turret", &root->transform());
  Tunable* otherTurret = LiveTunable("Turret", &GameObject::Create("Wall")->transform());
  Tunable* gate = LiveTunable("Gate", &root->transform());
  Tunable* anything = LiveTunable("Anything");
  for (Tunable* t : {pathTurret, otherTurret, gate, anything}) FieldsConfig::Execute(&t->gameObject());

  EXPECT_EQ(pathTurret->speed, 8.5f);
  EXPECT_EQ(pathTurret->count, 2) << "the path entry came first";
  EXPECT_EQ(otherTurret->speed, 1) << "the path names another object";
  EXPECT_EQ(otherTurret->count, 42);
  EXPECT_EQ(gate->label, "set");
  EXPECT_TRUE(anything->open) << "an empty name matches every object";
  // The nameless entry fits the gate as well, but its own entry stands earlier in the list.
  EXPECT_FALSE(gate->open);
}

TEST_F(FieldsConfigTest, TheMarkDecidesAndTheClassNameMustMatchExactly) {
  MakeConfig({Entry("Unmarked", "speed"), Entry("Tunable", "count"), Entry("TunableShop", "price")});
  auto* go = GameObject::Create("G");
  auto* unmarked = go->AddComponent<Unmarked>();
  // Both components sit on one object, and the first-match rule holds for each component's class
  // separately: the shop still gets its own entry, third in the list.
  auto* shop = go->AddComponent<TunableShop>();
  FieldsConfig::Execute(go);
  EXPECT_EQ(unmarked->speed, 1);
  EXPECT_EQ(shop->price, 8.5f) << "the mark carries over from the base class";
  EXPECT_EQ(shop->count, 2) << "an entry for the base class name is not one for the subclass";

  // The count field is registered by Tunable, not by TunableShop, so finding it means searching
  // the base class's fields too.
  FieldsConfig::Instance->fields = {Entry("TunableShop", "count")};
  FieldsConfig::Execute(go);
  EXPECT_EQ(shop->count, 42) << "inherited public fields can be set";
}

TEST_F(FieldsConfigTest, TheWholeTreeIsConfiguredIncludingInactiveParts) {
  MakeConfig({Entry("Tunable", "speed")});
  Tunable* root = LiveTunable("Root");
  Tunable* child = LiveTunable("Child", &root->transform());
  Tunable* grandchild = LiveTunable("Grandchild", &child->transform());
  // An inactive object and a disabled component are separate states, and the pass has to reach
  // both. The grandchild is also inactive through its parent.
  child->gameObject().SetActive(false);
  grandchild->set_enabled(false);
  Tunable* outside = LiveTunable("Outside");

  // Starts in the middle of the tree to show that the pass goes down only: the root above and the
  // unrelated object keep their speed of 1.
  FieldsConfig::Execute(&child->gameObject());
  EXPECT_EQ(root->speed, 1);
  EXPECT_EQ(child->speed, 8.5f);
  EXPECT_EQ(grandchild->speed, 8.5f);
  EXPECT_EQ(outside->speed, 1);
}

TEST_F(FieldsConfigTest, WithoutAConfigOrWithAnEmptyListCopiesComeBackUnchanged) {
  GameObject* tmpl = TunableTemplate();
  Tunable* copy = OrvoSceneObject::OrvoInstantiate(tmpl->GetComponent<Tunable>(), nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->speed, 1);

  FieldsConfig* config = MakeConfig({});
  copy = OrvoSceneObject::OrvoInstantiate(tmpl->GetComponent<Tunable>(), nullptr);
  EXPECT_EQ(copy->speed, 1);

  // This entry would match the next copy, so a speed of 8.5 below would mean that the destroyed
  // config was still in use.
  config->fields = {Entry("Tunable", "speed")};
  DestroyImmediate(&config->gameObject());
  EXPECT_FALSE(FieldsConfig::Instance);
  copy = OrvoSceneObject::OrvoInstantiate(tmpl->GetComponent<Tunable>(), nullptr);
  EXPECT_EQ(copy->speed, 1) << "a destroyed config no longer applies";
}

// Every way the framework makes or renames an object runs the pass, and places the copy as asked.
TEST_F(FieldsConfigTest, FrameworkOperationsRunThePassOnTheirObject) {
  // The first entry names an object that none of the cases makes. Each case must therefore pass
  // over it and take the second, which is why label is expected to stay "none" while speed
  // changes.
  MakeConfig({Entry("Tunable", "label", "Renamed"), Entry("Tunable", "speed")});
  GameObject* tmpl = TunableTemplate();
  // The local offset of 1 on x, added to the parent's height of 10, gives the {1, 10, 0} expected
  // of the forms without a pose. Forms with a pose must end at that world position even under the
  // parent, so the parent's height must not be added to it.
  tmpl->transform().set_localPosition({1, 0, 0});
  const Tunable* tmplTunable = tmpl->GetComponent<Tunable>();
  Ref<GameObject> tmplRef = tmpl;
  auto* parent = GameObject::Create("Parent");
  parent->transform().set_position({0, 10, 0});
  Transform* p = &parent->transform();
  const Vector3 at{5, 0, 5};
  const Quaternion turn = Quaternion::Euler(0, 90, 0);
  const Behaviour* caller = parent->AddComponent<Behaviour>();

  const struct {
    const char* name;
    std::function<GameObject*()> make;
    Vector3 expectedPosition;
  } cases[] = {
      {"object under parent", [&] { return OrvoSceneObject::OrvoInstantiate(tmpl, p); }, {1, 10, 0}},
      {"object at pose", [&] { return OrvoSceneObject::OrvoInstantiate(tmplRef, at, turn); }, at},
      {"object at pose under parent", [&] { return OrvoSceneObject::OrvoInstantiate(*tmpl, at, turn, p); }, at},
      {"component under parent",
       [&] { return &OrvoSceneObject::OrvoInstantiate(tmplTunable, p)->gameObject(); }, {1, 10, 0}},
      {"component at pose",
       [&] { return &OrvoSceneObject::OrvoInstantiate(*tmplTunable, at, turn)->gameObject(); }, at},
      {"component at pose under parent",
       [&] { return &OrvoSceneObject::OrvoInstantiate(tmplTunable, at, turn, p)->gameObject(); }, at},
      {"behaviour: under parent", [&] { return BehaviourExtensions::OrvoInstantiate(caller, tmpl, p); }, {1, 10, 0}},
      {"behaviour: at pose",
       [&] { return &BehaviourExtensions::OrvoInstantiate(caller, tmplTunable, at, turn)->gameObject(); }, at},
      {"behaviour: at pose under parent",
       [&] { return BehaviourExtensions::OrvoInstantiate(caller, tmplRef, at, turn, p); }, at},
      {"InstantiatedObject",
       [&] { return BehaviourExtensions::InstantiatedObject(Instantiate(*tmpl, at, turn)); }, at},
      {"InstantiatedObject of a component",
       [&] { return &BehaviourExtensions::InstantiatedObject(Instantiate(*tmplTunable, at, turn))->gameObject(); },
       at},
      {"OrvoAddComponent",
       [&] {
         // This form adds a component to an object that already exists, so the case sets the
         // position itself to meet the shared check below.
         auto* go = GameObject::Create("Added");
         go->transform().set_position(at);
         return &BehaviourExtensions::OrvoAddComponent<Tunable>(*go)->gameObject();
       },
       at},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject* go = c.make();
    ASSERT_NE(go, nullptr);
    auto* t = go->GetComponent<Tunable>();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->speed, 8.5f);
    EXPECT_EQ(t->label, "none");
    // Compared with a small tolerance, because a position under a parent is computed in floats and
    // may be slightly off.
    EXPECT_LT(Vector3::Distance(go->transform().position(), c.expectedPosition), 1e-4f);
  }
}

TEST_F(FieldsConfigTest, SetNameRenamesBeforeTheOverridesMatch) {
  MakeConfig({Entry("Tunable", "label", "Renamed")});
  const std::pair<const char*, std::function<void(Tunable&)>> forms[] = {
      {"behaviour", [](Tunable& t) { BehaviourExtensions::SetName(t, "Renamed"); }},
      {"object", [](Tunable& t) { BehaviourExtensions::SetName(t.gameObject(), "Renamed"); }},
  };
  for (auto& [name, rename] : forms) {
    SCOPED_TRACE(name);
    // The starting name doesn't match the entry, so label can become "set" only if the pass runs
    // after the new name is in place.
    Tunable* t = LiveTunable("Before");
    rename(*t);
    EXPECT_EQ(t->gameObject().name(), "Renamed");
    EXPECT_EQ(t->label, "set");
    DestroyImmediate(&t->gameObject());
  }
}

TEST_F(FieldsConfigTest, HandPlacedObjectsAreNotConfigured) {
  MakeConfig({Entry("Tunable", "speed")});
  Tunable* t = LiveTunable("Placed");
  // Runs a frame so that an override applied at the component's start would show up as well.
  world.Tick(1 / 60.f);
  EXPECT_EQ(t->speed, 1);
  // Plain Instantiate makes the copy without running the pass, unlike the Orvo forms, although the
  // entry would match.
  Tunable* plainCopy = Instantiate(*TunableTemplate()->GetComponent<Tunable>());
  EXPECT_EQ(plainCopy->speed, 1);
}

TEST_F(FieldsConfigTest, AMissingTemplateIsAnError) {
  LogCapture log;
  GameObject* none = nullptr;
  Ref<Tunable> gone;
  EXPECT_EQ(OrvoSceneObject::OrvoInstantiate(none, nullptr), nullptr);
  // Tries an empty Ref where the line above tries a null pointer, and passes a null caller too.
  // Each call returns null and logs one error, hence the count of 2.
  EXPECT_EQ(BehaviourExtensions::OrvoInstantiate(nullptr, gone, Vector3{}, Quaternion::identity()), nullptr);
  EXPECT_EQ(log.Count("OrvoInstantiate: the template is missing"), 2);
}

TEST_F(FieldsConfigTest, GameSpeedDrivesTheTimeScale) {
  for (float speed : {0.f, 2.f, 1.f}) {
    SCOPED_TRACE(speed);
    FieldsConfig* config = MakeConfig({});
    config->gameSpeed = speed;
    world.Tick(1 / 60.f);  // the config's frame sets the scale for the frames after it
    EXPECT_EQ(Time::timeScale(), speed);
    float start = Time::time();
    // Sixty frames of 1/60 second make one unscaled second, so the game clock should advance by
    // the speed itself: 0 when paused, 2 at double speed.
    for (int i = 0; i < 60; ++i) world.Tick(1 / 60.f);
    EXPECT_NEAR(Time::time() - start, speed, 1e-3);
    DestroyImmediate(&config->gameObject());
  }
}

TEST_F(FieldsConfigTest, ConfigReadsFromDesignerData) {
  // Both entries target count, but the first is inactive and carries 7, while the second leaves
  // out its active flag and carries 9. A result of 9 shows both that the flag is read and that it
  // defaults to true.
  const char* json = R"json({
    "name": "Config",
    "components": [{
      "type": "FieldsConfig",
      "gameSpeed": 1.5,
      "fields": [
        {"type": "Tunable", "field": "count", "intValue": 7, "active": false},
        {"type": "Tunable", "sceneObjectName": "Unit(Clone)", "field": "count", "intValue": 9}
      ]
    }]
  })json";
  auto* tmpl = dynamic_cast<GameObject*>(AssetStore::Current().LoadFromText("Config", json, "Config.json"));
  ASSERT_NE(tmpl, nullptr);
  // Loading only gives a template. The live copy made here is what the checks below find through
  // Instance, so it has to exist before they run.
  OrvoSceneObject::OrvoInstantiate(tmpl, nullptr);
  ASSERT_TRUE(FieldsConfig::Instance);
  EXPECT_EQ(FieldsConfig::Instance->gameSpeed, 1.5f);
  ASSERT_EQ(FieldsConfig::Instance->fields.size(), 2u);
  EXPECT_TRUE(FieldsConfig::Instance->fields[1].active) << "defaults to active";

  // The template is called Unit while the entry asks for "Unit(Clone)", so the match is made
  // against the name the copy bears, not the template's.
  Tunable* t = OrvoSceneObject::OrvoInstantiate(TunableTemplate("Unit")->GetComponent<Tunable>(), nullptr);
  EXPECT_EQ(t->count, 9);
}

}  // namespace
}  // namespace ih
