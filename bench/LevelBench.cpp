/*
 * Times a LevelScene under Google Benchmark in two ways. RunLevelBench steps a warmed scene and a
 * RawLevel built from it once per iteration, checks after each pair that the level is live, and
 * publishes counters only if no check failed. RunLevelStartBench builds a new scene per iteration
 * and times its unwarmed first frames. Both pass their own clock readings to SetIterationTime,
 * which Google Benchmark uses only for cases registered with manual time.
 */
#include "bench/LevelBench.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>

#include "bench/RawLevel.h"
#include "engine/core/FrameTimes.h"
#include "engine/core/World.h"
#include "engine/testing/AllocCounter.h"

namespace ih::bench {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

}  // namespace

// The variable can lower the count but not raise it: with 600 asked for, "20" gives 20 and "5000"
// gives 600. Unset, zero, negative or non-numeric text leaves `frames` as it is.
int BenchFrames(int frames) {
  const char* cap = std::getenv("IH_BENCH_FRAMES");
  const int n = cap ? std::atoi(cap) : 0;
  return n > 0 ? std::min(frames, n) : frames;
}

void RunLevelBench(benchmark::State& state, const LevelLoad& load) {
  LevelScene scene(load);
  if (!scene.error().empty()) {
    state.SkipWithError(scene.error().c_str());
    return;
  }
  // The scene's constructor has already run the settle frames, so a load that never got going is
  // caught before anything is timed.
  if (std::string why = scene.Problem(scene.Check()); !why.empty()) {
    state.SkipWithError(("not live after the start: " + why).c_str());
    return;
  }
  // Set up after the settling, so the raw bodies start where the enemies are now; the raw side
  // then gets the same number of warm-up frames.
  RawLevel raw(scene.RawSetup());
  for (int i = 0; i < load.settleFrames; ++i) raw.Frame();

  FrameTimes level, baseline, levelSteps, baselineSteps;  // all frames; those with a fixed step
  uint64_t allocations = 0, bytes = 0, worstAllocations = 0;
  int worstLaunches = 0;
  double chasing = 0, moving = 0, awake = 0, bullets = 0, pickups = 0, launches = 0, particles = 0, drawn = 0;
  int alive = load.enemies;
  int64_t frames = 0;
  std::string problem;
  for (auto _ : state) {
    double levelFrame = 0, rawFrame = 0;
    bool levelStepped = false, rawStepped = false;
    for (int side = 0; side < 2; ++side) {
      // Frame 0 runs the level first and the raw side second, frame 1 the other way round; each
      // side runs exactly once per frame.
      if ((side == 0) == (frames % 2 == 0)) {
        // If fixedTime changes across the frame, it held a fixed step, and its time also goes into
        // the step-only statistics.
        const double fixedTime = Time::fixedTime();
        const uint64_t a = testing::AllocationCount(), b = testing::AllocatedBytes();
        const auto t0 = Clock::now();
        scene.Frame();
        levelFrame = Seconds(t0, Clock::now());
        levelStepped = Time::fixedTime() != fixedTime;
        const uint64_t made = testing::AllocationCount() - a;
        allocations += made;
        bytes += testing::AllocatedBytes() - b;
        if (made > worstAllocations) {
          worstAllocations = made;
          worstLaunches = scene.launches();
        }
      } else {
        const auto t0 = Clock::now();
        rawStepped = raw.Frame() > 0;
        rawFrame = Seconds(t0, Clock::now());
      }
    }
    state.SetIterationTime(levelFrame);
    level.Add(levelFrame);
    baseline.Add(rawFrame);
    if (levelStepped) levelSteps.Add(levelFrame);
    if (rawStepped) baselineSteps.Add(rawFrame);
    ++frames;

    // Kept outside both timed spans: Check walks the load and builds a render frame, which must
    // not count as level time.
    const LevelLiveness l = scene.Check();
    problem = scene.Problem(l);
    if (!problem.empty()) {
      state.SkipWithError(("frame " + std::to_string(frames) + ": " + problem).c_str());
      break;
    }
    alive = std::min(alive, l.enemiesAlive);
    chasing += l.chasing;
    moving += l.moving;
    awake += l.awakeBodies;
    bullets += l.bullets;
    pickups += l.pickups;
    particles += l.particles;
    drawn += l.particlesDrawn;
    launches += scene.launches();
  }
  // The break above leaves only the loop, so a failed run ends here without counters; zero frames
  // would make the averages divide by zero.
  if (!problem.empty() || frames == 0) return;

  const double n = double(frames);
  auto& c = state.counters;
  c["enemies_alive"] = alive;
  c["chasing"] = chasing / n;
  c["moving"] = moving / n;
  c["awake_bodies"] = awake / n;
  c["bullets"] = bullets / n;
  c["pickups"] = pickups / n;
  c["all_bullets"] = scene.AllBullets();  // at the end, the enemies' and turrets' shots included
  c["mean_us"] = level.mean() * 1e6;
  c["p50_us"] = level.Percentile(0.5) * 1e6;
  c["p95_us"] = level.Percentile(0.95) * 1e6;
  c["p99_us"] = level.Percentile(0.99) * 1e6;
  c["max_us"] = level.max() * 1e6;
  c["raw_mean_us"] = baseline.mean() * 1e6;
  c["raw_p99_us"] = baseline.Percentile(0.99) * 1e6;
  c["raw_max_us"] = baseline.max() * 1e6;
  if (baseline.mean() > 0) c["x_raw"] = level.mean() / baseline.mean();
  if (baseline.Percentile(0.99) > 0) c["x_raw_p99"] = level.Percentile(0.99) / baseline.Percentile(0.99);
  c["step_mean_us"] = levelSteps.mean() * 1e6;
  c["raw_step_mean_us"] = baselineSteps.mean() * 1e6;
  if (baselineSteps.mean() > 0) c["x_raw_step"] = levelSteps.mean() / baselineSteps.mean();
  c["allocs_per_frame"] = double(allocations) / n;
  c["bytes_per_frame"] = double(bytes) / n;
  c["max_allocs_frame"] = double(worstAllocations);
  c["max_allocs_launches"] = worstLaunches;
  c["launches_per_frame"] = launches / n;
  c["particles"] = particles / n;
  c["particles_drawn"] = drawn / n;
  c["raw_awake_bodies"] = raw.awakeBodies();
  c["raw_moving"] = raw.moving();
}

void RunLevelStartBench(benchmark::State& state, const LevelLoad& load, int frames) {
  LevelLoad start = load;
  // Otherwise the constructor would run the opening frames itself, before the timed loop could see
  // them.
  start.settleFrames = 0;
  double build = 0, first = 0, worst = 0;
  int worstFrame = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    // Lives in the loop body, so each scene is torn down before the next is built; the teardown is
    // not part of `total`.
    LevelScene scene(start);
    const double made = Seconds(t0, Clock::now());
    if (!scene.error().empty()) {
      state.SkipWithError(scene.error().c_str());
      return;
    }
    double total = made;
    for (int i = 1; i <= frames; ++i) {
      const auto f0 = Clock::now();
      scene.Frame();
      const double f = Seconds(f0, Clock::now());
      total += f;
      // Maxima run across all iterations, so worst_frame belongs to whichever run set `worst`.
      if (i == 1) first = std::max(first, f);
      if (f > worst) {
        worst = f;
        worstFrame = i;
      }
    }
    build = std::max(build, made);
    state.SetIterationTime(total);
    ++runs;
  }
  auto& c = state.counters;
  c["build_ms"] = build * 1e3;
  c["first_frame_ms"] = first * 1e3;
  c["worst_ms"] = worst * 1e3;
  c["worst_frame"] = worstFrame;
}

}  // namespace ih::bench
