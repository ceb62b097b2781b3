// Frame-loop and object costs of the engine core.
#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/reflect/Instantiate.h"
#include "engine/ui/Text.h"
#include "services/sdk/SdkSupport.h"
#include "ui/SavingNotice.h"

namespace ih {
namespace {

// Times the core's per-frame work, the copying and destroying of objects, and access through
// references, with plain C++ loops beside two of them for scale. Each benchmark that uses a World
// declares it before its objects, which are created without naming it, and does its setup outside
// the timed loop. Payload supplies the value that the reference loops add up and the link that the
// copied template carries.
struct EmptyUpdate : Behaviour {
  void Update() override {}
};
IH_COMPONENT(EmptyUpdate, Behaviour) {}

struct Payload : Behaviour {
  float value = 1;
  Ref<Transform> link;
};
IH_COMPONENT(Payload, Behaviour) {
  t.Field("value", &Payload::value);
  t.Field("link", &Payload::link);
}

void BM_FrameWith5000EmptyUpdates(benchmark::State& state) {
  World world;
  for (int i = 0; i < 5000; ++i) (new GameObject("b"))->AddComponent<EmptyUpdate>();
  // One frame runs before timing starts, so work done only on the first tick stays out of the
  // average.
  world.Tick(1.f / 60.f);
  for (auto _ : state) world.Tick(1.f / 60.f);
  state.counters["behaviours"] = 5000;
}
BENCHMARK(BM_FrameWith5000EmptyUpdates)->Unit(benchmark::kMicrosecond);

// The same loop without the engine: a vector of objects with a virtual Update.
void BM_Baseline5000VirtualCalls(benchmark::State& state) {
  struct Base {
    virtual ~Base() = default;
    virtual void Update() {}
    bool enabled = true;
  };
  struct Derived : Base {
    // Passing this to DoNotOptimize gives the override an effect the compiler must keep, so the
    // calls cannot be reduced to nothing.
    void Update() override { benchmark::DoNotOptimize(this); }
  };
  std::vector<std::unique_ptr<Base>> v;
  for (int i = 0; i < 5000; ++i) v.push_back(std::make_unique<Derived>());
  for (auto _ : state)
    for (auto& b : v)
      if (b->enabled) b->Update();
}
BENCHMARK(BM_Baseline5000VirtualCalls)->Unit(benchmark::kMicrosecond);

GameObject* MakeTemplate20() {
  GameObject* root = GameObject::CreateTemplate("Root");
  GameObject* prev = root;
  for (int i = 1; i < 20; ++i) {
    GameObject* g = GameObject::CreateTemplate("Node");
    // Every fourth node hangs off the root and the others off the node before them. That gives
    // five chains: nodes 1-3, then 4-7, 8-11, 12-15 and 16-19, which with the root make 20
    // objects.
    g->transform().SetParent(&(i % 4 == 0 ? root : prev)->transform());
    auto* p = g->AddComponent<Payload>();
    // Each of the 19 nodes points back at the root, so a copy has references within the hierarchy
    // to deal with as well as plain values.
    p->link = &root->transform();
    prev = g;
  }
  return root;
}

void BM_InstantiateAndDestroy20ObjectTemplate(benchmark::State& state) {
  Log::SetConsole(false);
  World world;
  GameObject* tmpl = MakeTemplate20();
  for (auto _ : state) {
    GameObject* g = Instantiate(*tmpl);
    world.DestroyImmediate(g);
  }
  world.KeepTemplateForTest(tmpl);
}
BENCHMARK(BM_InstantiateAndDestroy20ObjectTemplate)->Unit(benchmark::kMicrosecond);

void BM_Instantiate20ObjectTemplate(benchmark::State& state) {
  World world;
  GameObject* tmpl = MakeTemplate20();
  std::vector<GameObject*> made;
  // Reserved up front so that the vector does not reallocate inside the timed loop until 100000
  // copies have been made.
  made.reserve(100000);
  for (auto _ : state) made.push_back(Instantiate(*tmpl));
  for (GameObject* g : made) world.DestroyImmediate(g);
  world.KeepTemplateForTest(tmpl);
}
BENCHMARK(BM_Instantiate20ObjectTemplate)->Unit(benchmark::kMicrosecond);

void BM_ScheduledDestroy20ObjectTemplate(benchmark::State& state) {
  World world;
  GameObject* tmpl = MakeTemplate20();
  for (auto _ : state) {
    // Only the making of the copy is left out; the timed part is the Destroy request together with
    // the tick that follows it.
    state.PauseTiming();
    GameObject* g = Instantiate(*tmpl);
    state.ResumeTiming();
    Destroy(g);
    world.Tick(0.f);
  }
  world.KeepTemplateForTest(tmpl);
}
BENCHMARK(BM_ScheduledDestroy20ObjectTemplate)->Unit(benchmark::kMicrosecond);

constexpr int kRefs = 4096;

void BM_RefDereference(benchmark::State& state) {
  World world;
  std::vector<Payload*> objs;
  std::vector<Ref<Payload>> refs;
  for (int i = 0; i < kRefs; ++i) {
    auto* p = (new GameObject("p"))->AddComponent<Payload>();
    objs.push_back(p);
  }
  // 997 is odd and so shares no factor with 4096: the indices 0, 997, 1994, 2991, 3988, 889...
  // reach each object exactly once, but not in the order of creation.
  for (int i = 0; i < kRefs; ++i) refs.emplace_back(objs[(i * 997) % kRefs]);
  for (auto _ : state) {
    float sum = 0;
    for (auto& r : refs)
      if (r) sum += r->value;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_RefDereference);

void BM_RawPointerDereference(benchmark::State& state) {
  World world;
  std::vector<Payload*> objs;
  std::vector<Payload*> ptrs;
  for (int i = 0; i < kRefs; ++i) objs.push_back((new GameObject("p"))->AddComponent<Payload>());
  // The same shuffle and null test as in the Ref loop, so the two results differ by the cost of
  // the reference itself.
  for (int i = 0; i < kRefs; ++i) ptrs.push_back(objs[(i * 997) % kRefs]);
  for (auto _ : state) {
    float sum = 0;
    for (auto* p : ptrs)
      if (p) sum += p->value;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_RawPointerDereference);

// What every frame of the game pays on top of the engine, read against the frame of an empty world:
// the SDK jobs' end-of-frame check (nothing posted) and the saving notice (the store saving fine).
void BM_FrameOfAnEmptyWorld(benchmark::State& state) {
  World world;
  world.Tick(1.f / 60.f);
  for (auto _ : state) world.Tick(1.f / 60.f);
}
BENCHMARK(BM_FrameOfAnEmptyWorld);

void BM_FrameOfAnEmptyWorldWithTheSavingNotice(benchmark::State& state) {
  World world;
  auto* root = new GameObject("SavingNotice");
  // The root stays inactive while the notice is added and its panel and message are filled in; it
  // is activated only when both are set.
  root->SetActive(false);
  auto* panel = new GameObject("Panel");
  panel->transform().SetParent(&root->transform(), false);
  panel->SetActive(false);
  auto* notice = root->AddComponent<SavingNotice>();
  notice->panel = panel;
  notice->message = panel->AddComponent<Text>();
  root->SetActive(true);
  world.Tick(1.f / 60.f);
  for (auto _ : state) world.Tick(1.f / 60.f);
}
BENCHMARK(BM_FrameOfAnEmptyWorldWithTheSavingNotice);

void BM_SdkJobsCheckWithNothingPosted(benchmark::State& state) {
  for (auto _ : state) SdkWorker::RunPostedJobs();
}
BENCHMARK(BM_SdkJobsCheckWithNothingPosted);

}  // namespace
}  // namespace ih

BENCHMARK_MAIN();
