#pragma once
#include <cstdint>

namespace ih {

// The engine's one global generator (xorshift128+); tests and --seed set its state.
class Random {
 public:
  static void InitState(uint64_t seed);
  // Inclusive of both ends.
  static float Range(float min, float max);
  // Exclusive of max; returns min when max <= min.
  static int Range(int min, int max);
  static float value();  // [0, 1]
  static uint64_t NextU64();
  static uint64_t drawCount();  // how many numbers were drawn since seeding (for tests)
};

// An owned generator for classes that keep their own sequence.
class Rng {
 public:
  explicit Rng(uint64_t seed = 0x9E3779B97F4A7C15ull);
  void Seed(uint64_t seed);
  uint64_t NextU64();
  int Next(int minInclusive, int maxExclusive);
  float NextFloat01();

 private:
  uint64_t s_[2];
};

}  // namespace ih
