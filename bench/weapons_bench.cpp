// Weapons: the frame of a live level with 0, 100 and 300 bullets of the shipped gun in flight (fired again
// as they are spent, a few every frame) over 50, 200 and 400 soldiers and mechs chasing the car, beside
// the same bodies, shots and agents stepped directly on Bullet and a Detour crowd in the same process
// (x_raw). Counters: bench/LevelBench.h.
#include <benchmark/benchmark.h>

#include "bench/LevelBench.h"

using namespace ih;

namespace {

constexpr int kFrames = 300;

void BM_Bullets(benchmark::State& state) {
  bench::LevelLoad load;
  load.bullets = static_cast<int>(state.range(0));
  load.enemies = static_cast<int>(state.range(1));
  bench::RunLevelBench(state, load);
}
BENCHMARK(BM_Bullets)
    ->ArgNames({"bullets", "enemies"})
    ->ArgsProduct({{0, 100, 300}, {50, 200, 400}})
    ->Iterations(bench::BenchFrames(kFrames))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
