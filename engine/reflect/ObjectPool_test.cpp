// Pooled copies behave as fresh ones: each rule a test, each against what Instantiate would have made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/reflect/ObjectPool.h"
#include "engine/testing/AllocCounter.h"

namespace ih {
namespace {

std::vector<std::string>* gCalls = nullptr;  // the fixture's record of callbacks

class Shot : public Behaviour {
 public:
  float speed = 10.f;
  Ref<Transform> tip;     // inside the tree: remapped to each copy
  Ref<GameObject> owner;  // outside: kept
  // Private state a pooled class resets where a fresh copy would start.
  int hits = 0;
  bool stoppedEarly = false;
  void Awake() override {
    hits = 0;
    Note("Awake");
  }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Update() override { Note("Update"); }
  Routine TickCR() {
    for (;;) {
      co_await Wait::Frame();
      ++hits;
    }
  }

 private:
  void Note(const char* what) {
    if (gCalls) gCalls->push_back(gameObject().name() + "." + what);
  }
};
IH_COMPONENT(Shot, Behaviour) {
  t.Field("speed", &Shot::speed);
  t.Field("tip", &Shot::tip);
  t.Field("owner", &Shot::owner);
}

class Plain : public Behaviour {};
IH_COMPONENT(Plain, Behaviour) {}

class ObjectPoolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gCalls = &calls;
    owner = new GameObject("Owner");
    tmpl = GameObject::CreateTemplate("Shot");
    tmpl->set_tag("Bullet");
    shot = tmpl->AddComponent<Shot>();
    GameObject* tip = GameObject::CreateTemplate("Tip");
    tip->transform().SetParent(&tmpl->transform(), false);
    tip->transform().set_localPosition({0, 0, 1});
    shot->tip = &tip->transform();
    shot->owner = owner;
    world.KeepTemplateForTest(tmpl);
  }
  void TearDown() override { gCalls = nullptr; }
  void Frame() { world.Tick(1.f / 60.f); }

  World world;
  std::vector<std::string> calls;
  GameObject* owner = nullptr;
  GameObject* tmpl = nullptr;
  Shot* shot = nullptr;
};

TEST_F(ObjectPoolTest, ADestroyedCopyIsParkedAndHandedOutAgainAsAFreshCopy) {
  Shot* first = Spawn(*shot, {1, 2, 3}, Quaternion::identity());
  Frame();
  first->speed = 99.f;
  first->hits = 5;
  first->gameObject().set_tag("Changed");
  first->transform().Find("Tip")->set_localPosition({4, 4, 4});
  Ref<Shot> oldRef = first;
  Ref<GameObject> oldObject = &first->gameObject();
  Destroy(&first->gameObject());
  Frame();
  EXPECT_FALSE(oldRef) << "refs to a parked copy read empty, as after destruction";
  EXPECT_FALSE(oldObject);
  EXPECT_EQ(world.parkedCount(), 1u);
  EXPECT_EQ(world.FindObjectOfType<Shot>(true), nullptr) << "a parked copy is not among the live objects";

  calls.clear();
  Shot* second = Spawn(*shot, {5, 0, 0}, Quaternion::identity());
  EXPECT_EQ(second, first) << "the same memory";
  EXPECT_EQ(world.parkedCount(), 0u);
  EXPECT_EQ(calls, (std::vector<std::string>{"Shot(Clone).Awake", "Shot(Clone).OnEnable"}));
  EXPECT_EQ(second->speed, 10.f);
  EXPECT_EQ(second->hits, 0);
  EXPECT_EQ(second->gameObject().tag(), "Bullet");
  EXPECT_EQ(second->gameObject().name(), "Shot(Clone)");
  EXPECT_EQ(second->transform().position(), Vector3(5, 0, 0));
  ASSERT_TRUE(second->tip);
  EXPECT_EQ(&second->tip->gameObject(), &second->transform().Find("Tip")->gameObject()) << "inside ref remapped";
  EXPECT_EQ(second->tip->localPosition(), Vector3(0, 0, 1));
  EXPECT_EQ(second->owner.get(), owner) << "outside ref kept";
  Frame();
  EXPECT_EQ(calls.back(), "Shot(Clone).Update");
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Shot(Clone).Start"), calls.end()) << "Start runs again";
}

// A reused copy takes the instance ids a fresh copy would have taken (contacts are ordered and effects
// seeded by them), and its place in the callback order is that of a new object.
TEST_F(ObjectPoolTest, AReusedCopyTakesTheIdsAndTheCallbackPlaceOfANewObject) {
  Shot* a = Spawn(*shot);
  a->gameObject().set_name("A");
  Destroy(&a->gameObject());
  Frame();
  GameObject* probe = Instantiate(*tmpl);  // what the next fresh copy's ids would start from
  const uint64_t freshStart = probe->GetInstanceID();
  DestroyImmediate(probe);
  auto* later = new GameObject("Later");
  later->AddComponent<Shot>();
  const uint64_t afterLater = later->GetInstanceID() + 3;  // the object, its transform, its Shot

  Shot* b = Spawn(*shot);
  ASSERT_EQ(b, a);
  EXPECT_EQ(b->gameObject().name(), "Shot(Clone)") << "a renamed root gets its copy name back";
  EXPECT_GE(freshStart, 1u);
  const uint64_t go = b->gameObject().GetInstanceID();
  EXPECT_EQ(go, afterLater);
  EXPECT_EQ(b->transform().GetInstanceID(), go + 1);
  EXPECT_EQ(b->GetInstanceID(), go + 2);
  EXPECT_EQ(b->transform().Find("Tip")->gameObject().GetInstanceID(), go + 3);
  calls.clear();
  Frame();
  // "Later" was made before the reused copy came back, so it updates first.
  std::vector<std::string> updates;
  for (const std::string& c : calls)
    if (c.ends_with(".Update")) updates.push_back(c);
  EXPECT_EQ(updates, (std::vector<std::string>{"Later.Update", "Shot(Clone).Update"}));
}

TEST_F(ObjectPoolTest, ParkingRunsTheDestroyCallbacksAndStopsTheCopysRoutines) {
  Shot* s = Spawn(*shot);
  s->StartCoroutine(s->TickCR());
  Frame();
  Frame();
  const size_t routines = world.routines().activeCount();
  EXPECT_EQ(routines, 1u);
  calls.clear();
  Destroy(&s->gameObject(), 0.5f);
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(world.parkedCount(), 0u) << "a delayed destroy waits for its time";
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_EQ(world.parkedCount(), 1u);
  EXPECT_EQ(world.routines().activeCount(), 0u);
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Shot(Clone).OnDisable"), calls.end());
  EXPECT_NE(std::find(calls.begin(), calls.end(), "Shot(Clone).OnDestroy"), calls.end());
}

// Only a copy still shaped as its template can pass for a fresh one; anything else is deleted as usual.
TEST_F(ObjectPoolTest, ACopyThatLostItsShapeOrWentWithItsParentIsDeleted) {
  struct Case {
    const char* what;
    void (*change)(GameObject& copy, GameObject& holder);
  };
  const Case cases[] = {
      {"child detached", [](GameObject& c, GameObject&) { c.transform().Find("Tip")->SetParent(nullptr, true); }},
      {"child added", [](GameObject& c, GameObject&) { GameObject::Create("Extra", &c.transform()); }},
      {"component added", [](GameObject& c, GameObject&) { c.AddComponent<Plain>(); }},
      {"destroyed with its parent", [](GameObject& c, GameObject& h) { c.transform().SetParent(&h.transform()); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    auto* holder = new GameObject("Holder");
    Shot* s = Spawn(*shot);
    k.change(s->gameObject(), *holder);
    Destroy(s->transform().parent() ? static_cast<Object*>(holder) : &s->gameObject());
    Frame();
    EXPECT_EQ(world.parkedCount(), 0u);
    if (holder && world.Find("Holder")) Destroy(holder);
    for (GameObject* g : world.RootObjects())
      if (g != owner) Destroy(g);
    Frame();
  }
}

TEST_F(ObjectPoolTest, SpawningAndDestroyingFromAWarmPoolAllocatesNothing) {
  std::vector<Shot*> shots;
  shots.reserve(64);
  auto cycle = [&] {
    for (int i = 0; i < 64; ++i) shots.push_back(Spawn(*shot, {float(i), 0, 0}, Quaternion::identity()));
    Frame();
    for (Shot* s : shots) Destroy(&s->gameObject());
    shots.clear();
    Frame();
  };
  for (int i = 0; i < 3; ++i) cycle();
  gCalls = nullptr;  // the record itself would allocate
  testing::AllocationScope scope;
  for (int i = 0; i < 5; ++i) cycle();
  EXPECT_EQ(scope.count(), 0u);
}

TEST_F(ObjectPoolTest, ParkedCopiesGoWithTheWorld) {
  auto w = std::make_unique<World>();
  GameObject* t = GameObject::CreateTemplate("T");
  t->AddComponent<Shot>();
  w->KeepTemplateForTest(t);
  GameObject* c = Spawn(*t);
  Spawn(*t);  // still live when the world goes
  Destroy(c);
  w->Tick(1.f / 60.f);
  EXPECT_EQ(w->parkedCount(), 1u);
  w.reset();  // the sanitizer run holds this to no leak and no use after free
}

}  // namespace
}  // namespace ih
