/*
 * Keeps one process-wide generator and one draw counter behind the shuffles; reseeding restarts
 * the generator but leaves the count running.
 */
#include "arcade/base/ListExtensions.h"

#include <chrono>

namespace ih {

namespace {
uint64_t gShuffleDraws = 0;

// Built on first use, so an early SeedShuffle first makes it from the clock and then replaces that
// seed.
Rng& ShuffleRng() {
  static Rng rng(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  return rng;
}
}  // namespace

int ListExtensions::NextShuffleIndex(int count) {
  ++gShuffleDraws;
  return ShuffleRng().Next(0, count);
}

uint64_t ListExtensions::shuffleDrawCount() { return gShuffleDraws; }

void ListExtensions::SeedShuffle(uint64_t seed) { ShuffleRng().Seed(seed); }

}  // namespace ih
