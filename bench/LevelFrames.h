#pragma once
// Frame timing shared by the level benchmarks: a scene with some load (enemies, bullets) is timed frame
// by frame and read against the same scene without that load, measured once per process.
#include <benchmark/benchmark.h>

#include <chrono>

namespace ih::bench {

// The unloaded frame of `Scene`, in nanoseconds: set by the benchmark's own zero-load run when it comes
// first, otherwise timed over 600 frames on first use.
template <class Scene>
class LevelBaseline {
 public:
  static double Get() {
    if (ns_ <= 0.0) {
      Scene empty(0);
      auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < kFrames; ++i) empty.Frame();
      ns_ = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kFrames;
    }
    return ns_;
  }
  static void Set(double ns) { ns_ = ns; }

 private:
  static constexpr int kFrames = 600;
  static inline double ns_ = 0.0;
};

// Runs the benchmark's loop over `scene.Frame()` and returns the mean frame time in nanoseconds.
template <class Scene>
double MeanFrame(benchmark::State& state, Scene& scene) {
  double total = 0.0;
  int64_t frames = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    scene.Frame();
    total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    ++frames;
  }
  return frames ? total / double(frames) : 0.0;
}

// Counters every level benchmark shows: the frame, and with a load the cost per unit of it
// ("per_enemy_us", ...) and the ratio to the unloaded frame.
inline void ReportFrame(benchmark::State& state, double perFrame, double baseline, int load, const char* perUnit) {
  state.counters["frame_us"] = perFrame / 1000.0;
  if (load > 0 && baseline > 0.0) {
    state.counters[perUnit] = (perFrame - baseline) / load / 1000.0;
    state.counters["x_baseline"] = perFrame / baseline;
  }
}

}  // namespace ih::bench
