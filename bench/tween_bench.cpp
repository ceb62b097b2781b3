// Frame cost of the tween engine against the number of live tweens.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/tween/Tween.h"

namespace ih {
namespace {

// Pick-ups flying in and bars filling: transform moves and float fields, all looping.
void BM_FrameWithTweens(benchmark::State& state) {
  Log::SetConsole(false);
  World world;
  const int n = int(state.range(0));
  std::vector<float> fills(size_t(n), 0.f);
  for (int i = 0; i < n; ++i) {
    Transform* t = &(new GameObject("pickup"))->transform();
    if (i % 2 == 0) {
      Tweens::Move(t, {float(i), 2, 0}, 0.5f + 0.001f * float(i)).SetLoops(-1, LoopType::Yoyo);
    } else {
      float* f = &fills[size_t(i)];
      Tweens::To(t, [f] { return *f; }, [f](float v) { *f = v; }, 1.f, 0.7f).SetLoops(-1, LoopType::Yoyo);
    }
  }
  world.Tick(1.f / 60.f);
  for (auto _ : state) world.Tick(1.f / 60.f);
  state.counters["tweens"] = double(n);
  state.counters["per tween"] =
      benchmark::Counter(double(n) * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithTweens)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// Short tweens that end and are replaced every few frames, as collectables do.
void BM_FrameWithTweenChurn(benchmark::State& state) {
  Log::SetConsole(false);
  World world;
  struct Flyer {
    Transform* t;
    void Send() {
      t->set_localPosition({0, 0, 0});
      Tweens::LocalMove(t, {0, 3, 0}, 0.1f).OnComplete([this] { Send(); });
    }
  };
  std::vector<Flyer> flyers(1000);
  for (Flyer& f : flyers) {
    f.t = &(new GameObject("flyer"))->transform();
    f.Send();
  }
  world.Tick(1.f / 60.f);
  for (auto _ : state) world.Tick(1.f / 60.f);
  state.counters["tweens"] = 1000;
}
BENCHMARK(BM_FrameWithTweenChurn)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ih
BENCHMARK_MAIN();
