// The idle-arcade town: one frame of the shipped "Arcade" scene with 30 of its workers walking on its
// navigation mesh, each carrying a settled stack of 10 products (300 in all), read against the same number
// of bare Detour crowd agents walking the same mesh, stepped directly. Heap allocations are counted over the
// measured frames: a warm town frame makes none.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <vector>

#include "arcade/base/ActorRequesterBase.h"
#include "arcade/base/ProductDefinitionBase.h"
#include "arcade/main/CarryProductSequencer.h"
#include "arcade/main/ProductContainer.h"
#include "bench/FreshInstall.h"
#include "bench/LevelFrames.h"
#include "bench/RawCrowd.h"
#include "engine/assets/Resources.h"
#include "engine/core/DataDir.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/math/Random.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavSystem.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/Instantiate.h"
#include "engine/testing/AllocCounter.h"

using namespace ih;

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kActors = 30;
constexpr int kStack = 10;
constexpr int kSettleFrames = 300;  // mesh built, obstacles carved, every stack landed

// The walkers' beat: a loop of points round the town's floor.
const Vector3 kBeat[] = {{-12, 0, -8}, {12, 0, -8}, {12, 0, 14}, {-12, 0, 14}, {0, 0, 3}};
constexpr int kBeatPoints = sizeof(kBeat) / sizeof(kBeat[0]);
Vector3 BeatPoint(int walker, int leg) {
  const Vector3 p = kBeat[(walker + leg) % kBeatPoints];
  return p + Vector3(static_cast<float>(walker % 5) - 2.f, 0.f, static_cast<float>(walker % 3) - 1.f);
}

class TownScene {
 public:
  explicit TownScene(int actors) {
    bench::FreshInstall("arcade", 5);
    world_ = std::make_unique<World>();
    if (!world_->LoadSceneNow("Arcade")) return;
    // The customers' door stays shut: an arrival makes a figure and a sale makes bills, and the frames
    // measured here are the steady ones in between.
    world_->Tick(kFrame);
    for (ActorRequesterBase* door : FindObjectsOfType<ActorRequesterBase>()) door->gameObject().SetActive(false);
    auto* figure = Resources::Load<GameObject>("templates/arcade/actors/Worker");
    auto* apple = Resources::Load<ProductDefinitionBase>("Apple");
    if (!figure || !apple) return;
    for (int i = 0; i < actors; ++i) {
      GameObject* go = Instantiate(*figure, BeatPoint(i, 0), Quaternion::identity());
      auto* agent = go->GetComponent<NavMeshAgent>();
      auto* layout = go->GetComponent<CarryProductSequencer>();
      auto* stack = go->GetComponent<ProductContainer>();
      if (!agent || !layout || !stack) return;
      layout->capactiy = kStack;  // the bench's workers carry as much as upgraded ones
      for (int k = 0; k < kStack; ++k) stack->Pull(apple->Generate(nullptr), nullptr);
      walkers_.push_back({agent, 1});
      starts_.push_back(BeatPoint(i, 0));
    }
    for (int i = 0; i < kSettleFrames; ++i) Frame();
    ok_ = true;
  }
  ~TownScene() {
    world_.reset();
    Prefs::Close();
  }
  bool ok() const { return ok_; }
  const dtNavMesh* mesh() const { return world_->GetSystem<NavSystem>()->navWorld().detourMesh(); }
  const std::vector<Vector3>& starts() const { return starts_; }
  int moving() const {
    int n = 0;
    for (const Walker& w : walkers_) n += w.agent->velocity().magnitude() > 0.5f;
    return n;
  }

  void Frame() {
    for (size_t i = 0; i < walkers_.size(); ++i) {
      Walker& w = walkers_[i];
      const Vector3 target = BeatPoint(static_cast<int>(i), w.leg);
      const Vector3 at = w.agent->transform().position();
      if (Vector3::Distance({at.x, 0, at.z}, target) < 1.5f) ++w.leg;
      w.agent->SetDestination(BeatPoint(static_cast<int>(i), w.leg));
    }
    world_->Tick(kFrame);
  }

 private:
  struct Walker {
    NavMeshAgent* agent;
    int leg;
  };
  std::unique_ptr<World> world_;
  std::vector<Walker> walkers_;
  std::vector<Vector3> starts_;
  bool ok_ = false;
};

// The same walkers as bare crowd agents on the town's mesh.
class RawWalkers {
 public:
  RawWalkers(const dtNavMesh* mesh, const std::vector<Vector3>& starts)
      : crowd_(mesh, starts, Params()), legs_(starts.size(), 1) {}
  static NavAgentParams Params() {
    NavAgentParams p;
    p.radius = 0.5f;
    p.speed = 3.5f;
    p.acceleration = 8.f;
    return p;
  }
  void Frame() {
    for (size_t i = 0; i < legs_.size(); ++i) {
      const float* at = crowd_.Agent(static_cast<int>(i)).npos;
      const Vector3 target = BeatPoint(static_cast<int>(i), legs_[i]);
      if (Vector3::Distance({at[0], 0, at[2]}, target) < 1.5f) ++legs_[i];
      crowd_.SetDestination(static_cast<int>(i), BeatPoint(static_cast<int>(i), legs_[i]));
    }
    crowd_.Update(kFrame);
  }

 private:
  bench::RawCrowd crowd_;
  std::vector<int> legs_;
};

void BM_TownFrame(benchmark::State& state) {
  const int actors = static_cast<int>(state.range(0));
  TownScene town(actors);
  if (!town.ok()) {
    state.SkipWithError("the Arcade scene or its templates did not load");
    return;
  }
  const uint64_t allocationsBefore = testing::AllocationCount();
  const double frame = bench::MeanFrame(state, town);
  const uint64_t allocations = testing::AllocationCount() - allocationsBefore;
  if (actors == 0) bench::LevelBaseline<TownScene>::Set(frame);
  bench::ReportFrame(state, frame, bench::LevelBaseline<TownScene>::Get(), actors, "per_actor_us");
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  if (actors == 0) return;

  // The bare crowd over as many frames, after the same settling.
  RawWalkers raw(town.mesh(), town.starts());
  for (int i = 0; i < kSettleFrames; ++i) raw.Frame();
  const int frames = 600;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) raw.Frame();
  const double rawFrame = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / frames;
  state.counters["raw_crowd_us"] = rawFrame / 1000.0;
  state.counters["x_raw_crowd"] = frame / rawFrame;
  state.counters["moving"] = town.moving();
  state.counters["products"] = actors * kStack;
}
BENCHMARK(BM_TownFrame)->Arg(0)->Arg(kActors)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
