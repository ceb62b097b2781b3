#include "arcade/base/ListExtensions.h"

namespace ih {

namespace {
uint64_t gShuffleDraws = 0;

// A fixed start, like the global generator's: the game seeds it from its run seed (the clock without
// --seed), so only tests and tools see this sequence, and they see it every run.
Rng& ShuffleRng() {
  static Rng rng(0x5EED5EEDull);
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
