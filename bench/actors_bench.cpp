// The town's figures at work: one frame of a shop whose workers walk the navigation mesh with stacks of
// ten, sent by their manager to fetch, while customers walk to their places in a line, read against the
// same number of bare Detour crowd agents walking the same mesh to the same places, stepped directly.
// Heap allocations are counted over the measured frames: a warm frame makes none.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "arcade/main/testing/BusyShop.h"
#include "bench/FreshInstall.h"
#include "bench/LevelFrames.h"
#include "bench/RawCrowd.h"
#include "engine/assets/Resources.h"
#include "engine/nav/NavSystem.h"
#include "engine/prefs/Prefs.h"
#include "engine/testing/AllocCounter.h"

using namespace ih;

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kWarmFrames = 150;  // the mesh is built, everyone is under way, the stacks have landed
constexpr int kFrames = 300;      // all of them before anyone arrives

// `figures` workers and a third as many customers (none: the bare shop with its places).
class ShopScene {
 public:
  explicit ShopScene(int figures) {
    bench::FreshInstall("actors", 5);
    world_ = std::make_unique<World>();
    testing::BusyShop::Options o;
    o.workers = figures;
    o.customers = figures / 3;
    o.apple = Resources::Load<ProductDefinitionBase>("Apple");
    o.bread = Resources::Load<ProductDefinitionBase>("Bread");
    o.animator = Resources::Load<AnimatorController>("templates/arcade/anim/Actor");
    if (!o.apple || !o.bread) return;
    shop_ = std::make_unique<testing::BusyShop>(*world_, o);
    for (int i = 0; i < 5; ++i) Frame();
    shop_->Start();
    for (int i = 0; i < kWarmFrames; ++i) Frame();
  }
  ~ShopScene() {
    shop_.reset();
    world_.reset();
    Prefs::Close();
  }
  bool ok() const { return shop_ != nullptr; }
  void Frame() { world_->Tick(kFrame); }
  testing::BusyShop& shop() { return *shop_; }
  const dtNavMesh* mesh() const { return world_->GetSystem<NavSystem>()->navWorld().detourMesh(); }

 private:
  std::unique_ptr<World> world_;
  std::unique_ptr<testing::BusyShop> shop_;
};

void BM_ShopFrame(benchmark::State& state) {
  const int figures = static_cast<int>(state.range(0));
  ShopScene scene(figures);
  if (!scene.ok()) {
    state.SkipWithError("the product records did not load");
    return;
  }
  const uint64_t allocationsBefore = testing::AllocationCount();
  const double frame = bench::MeanFrame(state, scene);
  const uint64_t allocations = testing::AllocationCount() - allocationsBefore;
  if (figures == 0) bench::LevelBaseline<ShopScene>::Set(frame);
  const int customers = figures / 3;
  bench::ReportFrame(state, frame, bench::LevelBaseline<ShopScene>::Get(), figures + customers, "per_figure_us");
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  if (figures == 0) return;
  state.counters["moving"] = scene.shop().Moving();
  state.counters["products"] = scene.shop().Products();

  // As many bare agents from the same places to the same places, after the same warm-up.
  NavAgentParams p;
  p.radius = 0.35f;
  p.speed = 3.5f;
  p.acceleration = 25.f;
  const std::vector<Vector3> starts = scene.shop().Starts(), targets = scene.shop().Targets();
  bench::RawCrowd raw(scene.mesh(), starts, p);
  for (size_t i = 0; i < targets.size(); ++i) raw.SetDestination(static_cast<int>(i), targets[i]);
  for (int i = 0; i < kWarmFrames; ++i) raw.Update(kFrame);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kFrames; ++i) raw.Update(kFrame);
  const double rawFrame = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kFrames;
  state.counters["raw_crowd_us"] = rawFrame / 1000.0;
  state.counters["x_raw_crowd"] = frame / rawFrame;
}
BENCHMARK(BM_ShopFrame)->Arg(0)->Arg(30)->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
