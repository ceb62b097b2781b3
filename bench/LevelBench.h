#pragma once
// The level benchmarks' timing: a LevelScene frame by frame beside a RawLevel of the same bodies and
// agents in the same process, both warmed alike and timed in turns (which one goes first alternates, so
// neither always inherits the other's cache). Every timed frame must find the level live (LevelScene::
// Problem), else the case fails. Counters, per case:
//   enemies_alive, chasing, moving, awake_bodies, bullets, pickups   the load, averaged over the timed frames
//   mean_us, p50_us, p95_us, p99_us, max_us                            the level's frame
//   raw_mean_us, raw_p99_us, raw_max_us                                the raw baseline's frame
//   x_raw, x_raw_p99                                                   level / raw, mean and p99
//   step_mean_us, raw_step_mean_us, x_raw_step                         the same over frames with a fixed step
//   all_bullets                                                        every bullet after the last frame (enemies' too)
//   allocs_per_frame, bytes_per_frame, max_allocs_frame                heap use of the level's frames
//   max_allocs_launches                                                shots fired in the frame that allocated most
//   launches_per_frame                                                 shots fired again per frame
//   particles, particles_drawn                                         alive, and what a window would draw
#include <benchmark/benchmark.h>

#include "bench/LevelScene.h"

namespace ih::bench {

void RunLevelBench(benchmark::State& state, const LevelLoad& load);

// `frames`, or fewer when $IH_BENCH_FRAMES asks for fewer (the test script's smoke run of every benchmark).
int BenchFrames(int frames);

// The worst of the first frames of a level as it starts (the navigation mesh built, every enemy joining
// it): first_frame_ms, worst_ms and worst_frame (1 = the first) over `frames` frames, and build_ms for
// making the scene before its first frame.
void RunLevelStartBench(benchmark::State& state, const LevelLoad& load, int frames);

}  // namespace ih::bench
