// Enemies: the frame of a live level (nothing ends it, everyone chases the car) with 50 to 400 soldiers
// and mechs, with and without 500 pick-ups on the ground, beside the same bodies and agents stepped
// directly on Bullet and a Detour crowd in the same process (x_raw). The busiest case is the most a level
// reaches: 400 enemies, 300 bullets in flight and 500 pick-ups. The level's start (its navigation mesh
// built and 400 enemies joining it) is timed frame by frame on its own. Counters: bench/LevelBench.h.
#include <benchmark/benchmark.h>

#include "bench/LevelBench.h"

using namespace ih;

namespace {

constexpr int kBusiestFrames = 600;  // 10 s of play: the car goes a quarter round, every wave of volleys
constexpr int kGridFrames = 300;

void BM_Busiest(benchmark::State& state) {
  bench::LevelLoad load;
  load.enemies = 400;
  load.bullets = 300;
  load.pickups = 500;
  load.graphicsLevel = static_cast<int>(state.range(0));
  load.effects = state.range(1) != 0;
  bench::RunLevelBench(state, load);
}
// Effects on at high detail against effects off; low detail draws fewer particles.
BENCHMARK(BM_Busiest)
    ->ArgNames({"graphics", "effects"})
    ->ArgsProduct({{0, 2}, {0, 1}})
    ->Iterations(bench::BenchFrames(kBusiestFrames))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_Enemies(benchmark::State& state) {
  bench::LevelLoad load;
  load.enemies = static_cast<int>(state.range(0));
  load.pickups = static_cast<int>(state.range(1));
  bench::RunLevelBench(state, load);
}
BENCHMARK(BM_Enemies)
    ->ArgNames({"enemies", "pickups"})
    ->ArgsProduct({{50, 100, 200, 400}, {0, 500}})
    ->Iterations(bench::BenchFrames(kGridFrames))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_LevelStart(benchmark::State& state) {
  bench::LevelLoad load;
  load.enemies = static_cast<int>(state.range(0));
  bench::RunLevelStartBench(state, load, 120);
}
BENCHMARK(BM_LevelStart)->ArgName("enemies")->Arg(0)->Arg(400)->Iterations(bench::BenchFrames(2))->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
