/*
 * Exercises object copying, the type registry and the JSON form of records, using small types
 * declared here. Slot, SlotEntry and Loadout serve the record tests, while Part and its subclass
 * Tagged are the components that get copied and looked up. The names given in the registrations
 * are the ones the registry lookups and the JSON text use. Tests that create a GameObject have a
 * World alive first, from the fixture or as a local.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/reflect/Instantiate.h"

namespace ih {
namespace {

enum class Slot { None = -1, Body = 0, Wheel = 1 };
IH_ENUM(Slot, {{"None", -1}, {"Body", 0}, {"Wheel", 1}});

struct SlotEntry {
  Slot slotType = Slot::None;
  std::string itemName;
};
IH_RECORD(SlotEntry) {
  t.Field("slotType", &SlotEntry::slotType);
  t.Field("itemName", &SlotEntry::itemName);
}
struct Loadout {
  std::vector<SlotEntry> slots;
};
IH_RECORD(Loadout) { t.Field("slots", &Loadout::slots); }

// awakeCount and sawPartnerInAwake are not registered as fields. Only Awake writes them, so a test
// can read from them how often the callback ran and whether partner was already set by then.
class Part : public Behaviour {
 public:
  float energy = 1;
  Ref<Part> partner;        // may point inside or outside the copied tree
  Ref<GameObject> target;
  std::vector<Ref<Transform>> points;
  int awakeCount = 0;
  bool sawPartnerInAwake = false;
  void Awake() override {
    ++awakeCount;
    sawPartnerInAwake = static_cast<bool>(partner);
  }
  void SetEnergy(float v) { energy = v; }
};
IH_COMPONENT(Part, Behaviour) {
  t.Field("energy", &Part::energy);
  t.Field("partner", &Part::partner);
  t.Field("target", &Part::target);
  t.Field("points", &Part::points);
  // Registered by name so that CallFloatMethod can reach it in the registry test.
  t.Method("SetEnergy", &Part::SetEnergy);
}

class Tagged : public Part {
 public:
  std::string label = "x";
};
// Marking this one field is enough for the registry test to see configurable on Tagged, while Part
// stays unmarked.
IH_COMPONENT(Tagged, Part) { t.Field("label", &Tagged::label).Configurable(); }

class InstantiateTest : public ::testing::Test {
 protected:
  World world;
};

TEST_F(InstantiateTest, ThreeLevelTreeRemapsInsideRefsAndKeepsOutsideOnes) {
  auto* outside = new GameObject("Outside");
  auto* outsidePart = outside->AddComponent<Part>();

  GameObject* root = GameObject::CreateTemplate("Root");
  GameObject* mid = GameObject::CreateTemplate("Mid");
  GameObject* leaf = GameObject::CreateTemplate("Leaf");
  mid->transform().SetParent(&root->transform());
  leaf->transform().SetParent(&mid->transform());
  mid->transform().set_localPosition({0, 1, 0});
  leaf->transform().set_localPosition({0, 0, 2});
  auto* rp = root->AddComponent<Part>();
  auto* lp = leaf->AddComponent<Tagged>();
  rp->partner = lp;
  rp->target = mid;
  // One entry lies inside the tree and one outside, so the list has to be remapped element by
  // element.
  rp->points = {&leaf->transform(), &outside->transform()};
  lp->partner = outsidePart;
  lp->energy = 7;
  lp->label = "leaf";

  GameObject* copy = Instantiate(*root, Vector3{10, 0, 0}, Quaternion::identity());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->name(), "Root(Clone)");
  auto* cp = copy->GetComponent<Part>();
  auto* cl = copy->GetComponentInChildren<Tagged>();
  ASSERT_TRUE(cp && cl);
  EXPECT_NE(cl, lp);
  EXPECT_EQ(cp->partner.get(), cl) << "a ref inside the tree points into the copy";
  // target was Mid, and the copied leaf's parent is the copy of Mid.
  EXPECT_EQ(cp->target.get(), &cl->transform().parent()->gameObject());
  ASSERT_EQ(cp->points.size(), 2u);
  EXPECT_EQ(cp->points[0].get(), &cl->transform());
  EXPECT_EQ(cp->points[1].get(), &outside->transform()) << "a ref outside the tree is kept";
  EXPECT_EQ(cl->partner.get(), outsidePart);
  EXPECT_EQ(cl->energy, 7);
  EXPECT_EQ(cl->label, "leaf");
  // With no rotation the offsets add up: root (10, 0, 0), mid (0, 1, 0) and leaf (0, 0, 2) give
  // (10, 1, 2).
  EXPECT_EQ(cl->transform().position(), (Vector3{10, 1, 2}));
  // Awake ran for every copied component before Instantiate returned, with refs already remapped.
  EXPECT_EQ(cp->awakeCount, 1);
  EXPECT_EQ(cl->awakeCount, 1);
  EXPECT_TRUE(cp->sawPartnerInAwake);
  EXPECT_EQ(rp->awakeCount, 0) << "templates never get callbacks";
  // Children go before parents, so no delete here depends on what deleting a parent does to its
  // children.
  delete leaf;
  delete mid;
  delete root;
}

TEST_F(InstantiateTest, UnderAParentKeepsTheTemplatesLocalPlacementAndInactiveParentDefersAwake) {
  GameObject* t = GameObject::CreateTemplate("T");
  t->transform().set_localPosition({1, 2, 3});
  t->AddComponent<Part>();
  auto* parent = new GameObject("P");
  parent->transform().set_position({5, 0, 0});
  // The parent must be inactive before the copy is made, or Awake would not be held back until
  // SetActive(true) below.
  parent->SetActive(false);
  GameObject* c = Instantiate(*t, &parent->transform());
  EXPECT_EQ(c->transform().localPosition(), (Vector3{1, 2, 3}));
  EXPECT_EQ(c->transform().position(), (Vector3{6, 2, 3}));
  EXPECT_EQ(c->GetComponent<Part>()->awakeCount, 0);
  parent->SetActive(true);
  EXPECT_EQ(c->GetComponent<Part>()->awakeCount, 1);
  delete t;
}

TEST_F(InstantiateTest, ComponentCopyReturnsTheMatchingComponentOfTheCopy) {
  auto* live = new GameObject("Live");
  auto* child = new GameObject("Child");
  child->transform().SetParent(&live->transform());
  auto* part = child->AddComponent<Part>();
  part->energy = 3;
  // Passing a component copies the GameObject that owns it. The copy is named after Child, not
  // Live, and has no parent although the source has one.
  Part* copy = Instantiate(*part);
  EXPECT_NE(copy, part);
  EXPECT_EQ(copy->energy, 3);
  EXPECT_EQ(copy->gameObject().name(), "Child(Clone)");
  EXPECT_EQ(copy->transform().parent(), nullptr);
}

TEST(Registry, FieldsMethodsAndMarks) {
  const TypeInfo* t = TypeRegistry::Instance().Find("Tagged");
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(t->IsA(TypeOf<Part>()));
  EXPECT_TRUE(t->configurable);
  EXPECT_FALSE(TypeOf<Part>()->configurable);
  EXPECT_NE(t->FindField("energy"), nullptr) << "inherited fields are found";
  // Tagged registers only label; energy above is found through its base, Part.
  EXPECT_EQ(t->fields.size(), 1u) << "own fields only";
  World w;
  auto* go = new GameObject("g");
  auto* p = go->AddComponent<Tagged>();
  EXPECT_EQ(TypeOfObject(p), t);
  EXPECT_TRUE(CallFloatMethod(p, "SetEnergy", 4.5f));
  EXPECT_EQ(p->energy, 4.5f);
  EXPECT_FALSE(CallFloatMethod(p, "SetNothing", 1.f));
  // SetEnergy takes a float, so an int argument is refused rather than converted.
  EXPECT_FALSE(CallIntMethod(p, "SetEnergy", 1)) << "the argument kind is part of the match";
}

TEST(Records, CompactJsonKeepsFieldOrderAndEnumsAsNumbers) {
  Loadout l;
  l.slots = {{Slot::Wheel, "W1"}, {Slot::Body, "B"}};
  EXPECT_EQ(ToJson(l), R"({"slots":[{"slotType":1,"itemName":"W1"},{"slotType":0,"itemName":"B"}]})");
  Loadout back;
  ASSERT_TRUE(FromJson(ToJson(l), back));
  ASSERT_EQ(back.slots.size(), 2u);
  EXPECT_EQ(back.slots[0].slotType, Slot::Wheel);
  EXPECT_EQ(back.slots[1].itemName, "B");
}

TEST(Records, BadTextLeavesTheRecordUntouchedAndSaysWhy) {
  struct Case {
    const char* text;
    const char* why;
  };
  // Each why is a fragment looked for in the reported message, not the whole text. The paths count
  // list elements from 0, so /slots/0/slotType is the first slot.
  Case cases[] = {
      {"{not json", "not valid JSON"},
      {R"({"slots":[{"slotType":1e400}]})", "not valid JSON: [json.exception.out_of_range.406] number overflow"},
      {R"({"slots":5})", "/slots: expected a list"},
      {R"({"slots":[{"slotType":"Roof"}]})", "/slots/0/slotType: 'Roof' is not a Slot"},
      {R"({"slots":[{"itemName":3}]})", "/slots/0/itemName: expected a string"},
      {R"({"slot":[]})", "has no field 'slot'"},
  };
  for (const Case& c : cases) {
    Loadout l;
    // Starts with one known entry, so a read that failed halfway and had already cleared or
    // changed the list would show up below.
    l.slots = {{Slot::Body, "keep"}};
    std::string why;
    EXPECT_FALSE(FromJson(c.text, l, &why)) << c.text;
    EXPECT_NE(why.find(c.why), std::string::npos) << c.text << " -> " << why;
    ASSERT_EQ(l.slots.size(), 1u);
    EXPECT_EQ(l.slots[0].itemName, "keep");
  }
}

}  // namespace
}  // namespace ih
