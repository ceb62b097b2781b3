/*
 * Checks the list, transform, layer, vector and component-copy helpers, mostly on objects in a
 * World that the fixture creates anew for each test. Spot supplies bare components to place and
 * search for, while Stats and its subclasses give the copy tests fields registered at different
 * levels of a class chain. Tests that need no scene run without the fixture. The shuffle tests
 * share a process-wide generator and draw counter, so they compare counts before and after instead
 * of expecting absolute values, and reseed where an exact order matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <set>

#include "arcade/base/ComponentExtensions.h"
#include "arcade/base/ListExtensions.h"
#include "arcade/base/SceneObjectExtensions.h"
#include "arcade/base/TransformExtensions.h"
#include "arcade/base/VectorExtensions.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/TypeRegistry.h"

namespace ih {
namespace {

class Spot : public Behaviour {};
IH_COMPONENT(Spot, Behaviour) {}

// Base class for the copy tests. Three fields are registered with the type; speedSeenInAwake is
// not, and serves only as a probe.
class Stats : public Behaviour {
 public:
  float speed = 1;
  std::string label = "base";
  Ref<GameObject> target;
  // Stays at -1 until Awake runs, then holds the speed that Awake found.
  float speedSeenInAwake = -1;
  void Awake() override { speedSeenInAwake = speed; }
};
IH_COMPONENT(Stats, Behaviour) {
  t.Field("speed", &Stats::speed);
  t.Field("label", &Stats::label);
  t.Field("target", &Stats::target);
}

// Registers only its own two fields, so a copy between two of these shows whether the fields of
// Stats are carried along.
class BoostedStats : public Stats {
 public:
  float boost = 0;
  std::vector<int> levels;
};
IH_COMPONENT(BoostedStats, Stats) {
  t.Field("boost", &BoostedStats::boost);
  // Registered as non-public although the C++ member is public; the registration is what the copy
  // test is after.
  t.PrivateField("levels", &BoostedStats::levels);
}

// Has no IH_COMPONENT of its own, which makes it the model that cannot be created by class.
class UnregisteredStats : public Stats {};

class ExtensionsTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetConsole(false); }
  void TearDown() override { Log::SetConsole(true); }

  Spot* SpotAt(Vector3 p, Transform* parent = nullptr, const std::string& name = "Spot") {
    auto* go = GameObject::Create(name, parent);
    // Set after parenting and through the world position, so p is a world position even for a
    // child.
    go->transform().set_position(p);
    return go->AddComponent<Spot>();
  }

  World world;
};

// ---- nearest-object searches ----------------------------------------------------------------------

struct ClosestCase {
  const char* name;
  std::vector<Vector3> candidates;
  Vector3 from;
  // Picks the overload with farFrom and range; when false, those two values are not used.
  bool ring;
  float farFrom, range;
  int expected;  // index into candidates, -1 for none
};

TEST_F(ExtensionsTest, GetClosestObjectPicksTheStrictlyNearestQualifyingCandidate) {
  // The lists are built so that the order of entries matters. In the row that skips the nearest,
  // the distances are 1, 5 and 4: the ring 2..10 rejects 1, 5 becomes the best so far, and 4 then
  // replaces it, giving index 2.
  const ClosestCase cases[] = {
      {"empty list", {}, {}, false, 0, 0, -1},
      {"empty list, ring", {}, {}, true, 0, 100, -1},
      {"nearest wins", {{5, 0, 0}, {0, 0, 3}, {-4, 0, 0}}, {}, false, 0, 0, 1},
      {"height counts", {{0, 5, 0}, {0, 0, 4}}, {}, false, 0, 0, 1},
      {"tie: the earlier one", {{0, 0, 2}, {2, 0, 0}, {0, 0, -2}}, {}, false, 0, 0, 0},
      {"tie after a farther one", {{9, 0, 0}, {0, 0, 2}, {2, 0, 0}}, {}, false, 0, 0, 1},
      {"from an offset position", {{10, 0, 0}, {0, 0, 0}}, {9, 0, 0}, false, 0, 0, 0},
      {"ring rejects both bounds", {{2, 0, 0}, {0, 0, 10}}, {}, true, 2, 10, -1},
      {"ring accepts inside", {{2, 0, 0}, {0, 0, 10}, {0, 2.5f, 0}}, {}, true, 2, 10, 2},
      {"ring skips the nearest when too near", {{1, 0, 0}, {0, 0, 5}, {0, 0, 4}}, {}, true, 2, 10, 2},
      {"ring tie: the earlier one", {{0, 0, 3}, {3, 0, 0}}, {}, true, 2, 10, 0},
  };
  for (const ClosestCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Spot*> spots;
    std::vector<Ref<Spot>> refs;
    for (Vector3 p : c.candidates) {
      spots.push_back(SpotAt(p));
      // The same candidates in the same order, so the raw pointer and Ref overloads must agree on
      // the answer.
      refs.emplace_back(spots.back());
    }
    Spot* expected = c.expected < 0 ? nullptr : spots[static_cast<size_t>(c.expected)];
    if (c.ring) {
      EXPECT_EQ(TransformExtensions::GetClosestObject(spots, c.from, c.farFrom, c.range), expected);
      EXPECT_EQ(TransformExtensions::GetClosestObject(refs, c.from, c.farFrom, c.range), expected);
    } else {
      EXPECT_EQ(TransformExtensions::GetClosestObject(spots, c.from), expected);
      EXPECT_EQ(TransformExtensions::GetClosestObject(refs, c.from), expected);
    }
    for (Spot* s : spots) DestroyImmediate(&s->gameObject());
  }
}

TEST_F(ExtensionsTest, GetClosestObjectSkipsMissingEntries) {
  Spot* near = SpotAt({1, 0, 0});
  Spot* far = SpotAt({5, 0, 0});
  std::vector<Ref<Spot>> refs{near, far};
  // The destroyed object's Ref stays in the list but now yields null, so the search has to step
  // over it to reach the farther one.
  DestroyImmediate(&near->gameObject());
  EXPECT_EQ(TransformExtensions::GetClosestObject(refs, Vector3{}), far);

  std::vector<Spot*> withNull{nullptr, far};
  EXPECT_EQ(TransformExtensions::GetClosestObject(withNull, Vector3{}), far);
}

TEST_F(ExtensionsTest, GetClosestObjectWorksOnGameObjects) {
  // The search needs only a transform() on each candidate, which game objects offer as well as
  // components.
  std::vector<GameObject*> objects{&SpotAt({4, 0, 0})->gameObject(), &SpotAt({0, 0, 1})->gameObject()};
  EXPECT_EQ(TransformExtensions::GetClosestObject(objects, Vector3{}), objects[1]);
}

TEST_F(ExtensionsTest, GetClosestTransformLooksAtDirectChildrenOnly) {
  auto* root = GameObject::Create("Root");
  Transform& parent = root->transform();
  Transform& a = SpotAt({0, 0, 4}, &parent, "A")->transform();
  Transform& b = SpotAt({4, 0, 0}, &parent, "B")->transform();
  Transform& c = SpotAt({0, 0, 1}, &parent, "C")->transform();
  SpotAt({0, 0.5f, 0}, &a, "Grandchild");  // nearest of all, but not a direct child

  // From the origin, A and B are both at 4 and C is at 1. With farFrom 1, C fails 1 < 1 and A
  // beats B by coming first; with farFrom 4 none qualifies. From (4, 0, 0), B is at 0 and fails 0
  // < 0, which leaves C at about 4.12 ahead of A at about 5.66.
  EXPECT_EQ(TransformExtensions::GetClosestTransform(parent, Vector3{}, 0), &c);
  EXPECT_EQ(TransformExtensions::GetClosestTransform(parent, Vector3{}, 1), &a) << "farFrom is strict; tie: earlier";
  EXPECT_EQ(TransformExtensions::GetClosestTransform(parent, Vector3{3, 0, 0}, 0), &b);
  EXPECT_EQ(TransformExtensions::GetClosestTransform(parent, Vector3{4, 0, 0}, 0), &c)
      << "a child exactly at the position is not farther than 0";
  EXPECT_EQ(TransformExtensions::GetClosestTransform(parent, Vector3{}, 4), nullptr);
  EXPECT_EQ(TransformExtensions::GetClosestTransform(c, Vector3{}, 0), nullptr) << "no children";
}

// ---- clearing children -----------------------------------------------------------------------------

TEST_F(ExtensionsTest, DestroyAllChildrenEmptiesTheNodeAtOnceAndDestroysAtTheEndOfTheFrame) {
  // Both forms go through identical checks, which holds the immediate one to the same deferred
  // timing.
  const std::pair<const char*, void (*)(Transform&)> forms[] = {
      {"DestroyAllChildren", &TransformExtensions::DestroyAllChildren},
      {"DestroyAllChildrenImmediate", &TransformExtensions::DestroyAllChildrenImmediate},
  };
  for (auto& [name, destroyAll] : forms) {
    SCOPED_TRACE(name);
    auto* root = GameObject::Create("Root");
    // Moved off the origin so that local and world positions differ: the first child is at local 1
    // but world 11, and only a detach that keeps the world pose leaves it at 11.
    root->transform().set_position({10, 0, 0});
    Ref<Spot> first = SpotAt({11, 0, 0}, &root->transform());
    Ref<Spot> second = SpotAt({12, 0, 0}, &root->transform());
    Ref<Spot> grandchild = SpotAt({13, 0, 0}, &second->transform());

    destroyAll(root->transform());
    EXPECT_EQ(root->transform().childCount(), 0);
    ASSERT_TRUE(first && second && grandchild) << "still alive until the frame ends";
    EXPECT_EQ(first->transform().parent(), nullptr);
    EXPECT_EQ(first->transform().position(), (Vector3{11, 0, 0})) << "detached in place";
    // Only direct children are detached. The grandchild keeps its parent and is destroyed along
    // with it.
    EXPECT_EQ(grandchild->transform().parent(), &second->transform());

    // Added between the clearing and the end of the frame, so the tick must destroy the scheduled
    // objects and not whatever the node holds by then.
    Ref<Spot> rebuilt = SpotAt({14, 0, 0}, &root->transform());
    world.Tick(1 / 60.f);
    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_FALSE(grandchild);
    ASSERT_TRUE(rebuilt) << "a child built in the same frame stays";
    EXPECT_EQ(root->transform().childCount(), 1);
    DestroyImmediate(root);
  }
}

TEST_F(ExtensionsTest, DestroyAllChildrenRefusesTemplates) {
  LogCapture log;
  GameObject* tmpl = GameObject::CreateTemplate("T");
  GameObject* child = GameObject::CreateTemplate("Child");
  child->transform().SetParent(&tmpl->transform());
  TransformExtensions::DestroyAllChildren(tmpl->transform());
  EXPECT_EQ(tmpl->transform().childCount(), 1);
  EXPECT_TRUE(log.Contains("is a template"));
  // The test deletes these templates itself, the child while its parent still exists.
  delete child;
  delete tmpl;
}

// ---- flat distance ---------------------------------------------------------------------------------

TEST(VectorExtensionsTest, DistanceXZIgnoresHeight) {
  // The first row gives dx = -3 and dz = -4, so 9 + 16 = 25 and the distance is 5 despite 100
  // units of height.
  const struct {
    Vector3 a, b;
    float expected;
  } cases[] = {
      {{0, 0, 0}, {3, 100, 4}, 5},
      {{1, -7, 2}, {1, 40, 2}, 0},
      {{-1, 0, -1}, {2, 3, 3}, 5},
  };
  for (auto& c : cases) {
    EXPECT_FLOAT_EQ(VectorExtensions::DistanceXZ(c.a, c.b), c.expected);
    // Swapping the points only flips the signs of dx and dz, which squaring removes.
    EXPECT_FLOAT_EQ(VectorExtensions::DistanceXZ(c.b, c.a), c.expected);
  }
}

// ---- random pick and shuffle -----------------------------------------------------------------------

TEST_F(ExtensionsTest, GetRandomDrawsOneIndexFromTheGlobalGenerator) {
  const std::vector<int> list{10, 20, 30, 40, 50};
  Random::InitState(77);
  std::vector<int> picks;
  for (int i = 0; i < 200; ++i) picks.push_back(ListExtensions::GetRandom(list));
  // Expects exactly one draw per pick; InitState starts the count again from zero.
  EXPECT_EQ(Random::drawCount(), 200u);

  // Replaying the seed with bare Range calls shows that a pick is the drawn index itself, with
  // nothing else taken from the sequence.
  Random::InitState(77);
  for (int pick : picks) EXPECT_EQ(pick, list[static_cast<size_t>(Random::Range(0, 5))]);
  // Seeing 50 among the picks shows that the exclusive upper bound still reaches the last element.
  EXPECT_EQ(std::set<int>(picks.begin(), picks.end()), (std::set<int>{10, 20, 30, 40, 50}));
}

TEST_F(ExtensionsTest, GetRandomOfAnEmptyListLogsAndDrawsNothing) {
  LogCapture log;
  Random::InitState(1);
  // The default value for a list of pointers is null.
  EXPECT_EQ(ListExtensions::GetRandom(std::vector<Spot*>{}), nullptr);
  EXPECT_EQ(Random::drawCount(), 0u);
  EXPECT_TRUE(log.Contains("empty"));
}

TEST(ListExtensionsTest, ShuffleOfZeroOrOneItemDrawsNothing) {
  std::vector<int> none;
  std::vector<int> one{7};
  // The counter runs for the whole process and other tests may have moved it, so only the
  // difference counts.
  uint64_t before = ListExtensions::shuffleDrawCount();
  ListExtensions::Shuffle(none);
  ListExtensions::Shuffle(one);
  EXPECT_EQ(ListExtensions::shuffleDrawCount(), before);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(one, std::vector<int>{7});
}

TEST(ListExtensionsTest, ShuffleIsAPermutationDrawnFromItsOwnGenerator) {
  // Fifty distinct values, so that a lost or doubled item shows up once the result is sorted.
  std::vector<int> list(50);
  for (int i = 0; i < 50; ++i) list[static_cast<size_t>(i)] = i;
  Random::InitState(5);
  uint64_t before = ListExtensions::shuffleDrawCount();
  ListExtensions::Shuffle(list);
  // n runs from 50 down to 2, which makes 49 draws.
  EXPECT_EQ(ListExtensions::shuffleDrawCount() - before, 49u) << "one draw per step while n > 1";
  EXPECT_EQ(Random::drawCount(), 0u) << "the global sequence is left alone";
  std::vector<int> sorted = list;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 50; ++i) EXPECT_EQ(sorted[static_cast<size_t>(i)], i);
}

TEST(ListExtensionsTest, ASeededShuffleDealsTheSameOrderAgain) {
  // Starts from the same ordered list on each call, so any difference between two results comes
  // from the generator alone.
  auto dealt = [] {
    std::vector<int> list(20);
    for (int i = 0; i < 20; ++i) list[static_cast<size_t>(i)] = i;
    ListExtensions::Shuffle(list);
    return list;
  };
  ListExtensions::SeedShuffle(42);
  const std::vector<int> first = dealt(), second = dealt();
  ListExtensions::SeedShuffle(42);
  EXPECT_EQ(dealt(), first);
  // The second deal must match as well, which shows that the whole sequence repeats after
  // reseeding and not just its beginning.
  EXPECT_EQ(dealt(), second);
  EXPECT_NE(first, second) << "the generator moves on between shuffles";
}

TEST(ListExtensionsTest, ShuffleReachesEveryOrderIncludingUnchangedOnes) {
  // A shuffle that never lets an item stay in place (drawing k below n - 1) reaches only the cyclic
  // orders; a fair one reaches all six.
  std::set<std::array<char, 3>> seen;
  // For three items Shuffle draws from 3 and then from 2 indices, so 3 x 2 = 6 outcomes map one to
  // one onto the six orders. With 600 rounds each order is expected about 100 times.
  for (int i = 0; i < 600; ++i) {
    std::array<char, 3> a{'a', 'b', 'c'};
    // Shuffle asks only for size() and indexing, so a fixed array works, and as a set key it
    // compares by content.
    ListExtensions::Shuffle(a);
    seen.insert(a);
  }
  EXPECT_EQ(seen.size(), 6u);
}

// ---- layers ----------------------------------------------------------------------------------------

TEST_F(ExtensionsTest, SetRecursiveLayerReachesEveryDescendantAndNothingElse) {
  auto* root = GameObject::Create("Root");
  auto* a = GameObject::Create("A", &root->transform());
  auto* b = GameObject::Create("B", &root->transform());
  auto* deep = GameObject::Create("Deep", &a->transform());
  // Inactive on purpose: the layer must reach objects that are switched off too.
  deep->SetActive(false);
  auto* other = GameObject::Create("Other");
  root->set_layer(1);

  // Starting at A must leave its parent and its sibling alone.
  SceneObjectExtensions::SetRecursiveLayer(*a, 9);
  EXPECT_EQ(root->layer(), 1);
  EXPECT_EQ(a->layer(), 9);
  EXPECT_EQ(deep->layer(), 9);
  EXPECT_EQ(b->layer(), 0);

  // 31 is the highest layer accepted.
  SceneObjectExtensions::SetRecursiveLayer(*root, 31);
  for (GameObject* g : {root, a, b, deep}) EXPECT_EQ(g->layer(), 31) << g->name();
  EXPECT_EQ(other->layer(), 0);
}

TEST_F(ExtensionsTest, SetRecursiveLayerRefusesLayersOutsideTheRange) {
  LogCapture log;
  auto* root = GameObject::Create("Root");
  // The two values just outside the range, one on each side.
  for (int bad : {-1, 32}) SceneObjectExtensions::SetRecursiveLayer(*root, bad);
  EXPECT_EQ(root->layer(), 0);
  EXPECT_TRUE(log.Contains("outside 0..31"));
}

// ---- member-wise copies ----------------------------------------------------------------------------

TEST_F(ExtensionsTest, GetCopyOfCopiesTheClassesOwnFields) {
  auto* go = GameObject::Create("G");
  auto* elsewhere = GameObject::Create("Elsewhere");
  auto* from = go->AddComponent<Stats>();
  auto* to = go->AddComponent<Stats>();
  from->speed = 4;
  from->label = "fast";
  from->target = elsewhere;

  // On success the destination itself is returned, so the call can be chained.
  EXPECT_EQ(ComponentExtensions::GetCopyOf(to, from), to);
  EXPECT_EQ(to->speed, 4);
  EXPECT_EQ(to->label, "fast");
  EXPECT_EQ(to->target.get(), elsewhere);
}

TEST_F(ExtensionsTest, GetCopyOfLeavesInheritedFieldsAlone) {
  auto* go = GameObject::Create("G");
  auto* from = go->AddComponent<BoostedStats>();
  auto* to = go->AddComponent<BoostedStats>();
  // The source's speed differs from the default, so the destination still reading 1 below shows
  // that the inherited field was left out.
  from->speed = 4;
  from->boost = 2;
  from->levels = {1, 2, 3};

  EXPECT_EQ(ComponentExtensions::GetCopyOf(to, from), to);
  EXPECT_EQ(to->boost, 2);
  EXPECT_EQ(to->levels, (std::vector<int>{1, 2, 3})) << "non-public fields of the class are copied too";
  EXPECT_EQ(to->speed, 1) << "declared on the base class";
}

TEST_F(ExtensionsTest, GetCopyOfAcrossRuntimeTypesReturnsNullAndChangesNothing) {
  auto* go = GameObject::Create("G");
  Stats* plain = go->AddComponent<Stats>();
  Stats* boosted = go->AddComponent<BoostedStats>();
  boosted->speed = 9;
  plain->speed = 3;

  // Both arguments are Stats to the compiler, so only a check of the runtime classes can refuse
  // the copy. It is refused in both directions, from derived to base and from base to derived.
  EXPECT_EQ(ComponentExtensions::GetCopyOf(plain, static_cast<const Stats*>(boosted)), nullptr);
  EXPECT_EQ(plain->speed, 3);
  EXPECT_EQ(ComponentExtensions::GetCopyOf(boosted, static_cast<const Stats*>(plain)), nullptr);
  EXPECT_EQ(boosted->speed, 9);
  // The type is spelled out because a bare nullptr gives the template nothing to deduce it from.
  EXPECT_EQ(ComponentExtensions::GetCopyOf<Stats>(nullptr, plain), nullptr);
}

TEST_F(ExtensionsTest, AddComponentMakesTheModelsRuntimeClassThenCopies) {
  auto* model = GameObject::Create("Model")->AddComponent<BoostedStats>();
  model->speed = 5;
  model->boost = 7;
  // Hides the model's class behind a base reference, so the new component's class has to come from
  // the runtime type.
  const Stats& asBase = *model;
  auto* go = GameObject::Create("G");

  Stats* added = ComponentExtensions::AddComponent(*go, asBase);
  ASSERT_NE(added, nullptr);
  auto* boosted = dynamic_cast<BoostedStats*>(added);
  ASSERT_NE(boosted, nullptr) << "the model's own class, not the static one";
  EXPECT_EQ(go->GetComponent<BoostedStats>(), boosted);
  EXPECT_EQ(boosted->boost, 7);
  EXPECT_EQ(boosted->speed, 1) << "inherited fields are not part of the copy";
  EXPECT_EQ(boosted->speedSeenInAwake, 1) << "woken before the copy";
}

TEST_F(ExtensionsTest, AddComponentOfAClassThatCannotBeMadeIsAnError) {
  LogCapture log;
  auto* go = GameObject::Create("G");
  UnregisteredStats* model = GameObject::Create("Model")->AddComponent<UnregisteredStats>();
  EXPECT_EQ(ComponentExtensions::AddComponent(*go, *model), nullptr);
  EXPECT_EQ(ComponentExtensions::AddComponent(*go, GameObject::Create("M")->transform()), nullptr);
  // A fresh object already has one component, so a count of 1 means neither failed call added
  // anything.
  EXPECT_EQ(go->components().size(), 1u);
  EXPECT_EQ(log.entries().size(), 2u);
}

}  // namespace
}  // namespace ih
