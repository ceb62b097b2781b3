#pragma once
// Random pick and in-place shuffle of indexable lists.
#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/core/Log.h"
#include "engine/math/Random.h"

namespace ih {

class ListExtensions {
 public:
  // An element at a uniform index, drawn from the engine's global Random. Callers check for an empty
  // list first; an empty one logs an error and yields a default value.
  template <typename List>
  static auto GetRandom(const List& list) -> std::remove_cvref_t<decltype(list[0])> {
    if (list.size() == 0) {
      Log::Error("GetRandom: the list is empty");
      return {};
    }
    return list[static_cast<size_t>(Random::Range(0, static_cast<int>(list.size())))];
  }

  // Fisher-Yates in place, on the class's own generator (not the global Random), so a shuffle does not
  // move the sequence that seeded game code sees.
  template <typename List>
  static void Shuffle(List& list) {
    int n = static_cast<int>(list.size());
    while (n > 1) {
      int k = NextShuffleIndex(n);
      --n;
      using std::swap;
      swap(list[static_cast<size_t>(k)], list[static_cast<size_t>(n)]);
    }
  }

  // Numbers drawn by Shuffle since the process started.
  static uint64_t shuffleDrawCount();

  // Restarts the shuffle's generator from `seed`, so a run started with a given seed deals the same
  // shuffles again (the runner passes its run seed, which comes from the clock without --seed).
  static void SeedShuffle(uint64_t seed);

 private:
  // Uniform in [0, count); the generator is made on first use from a fixed seed until SeedShuffle.
  static int NextShuffleIndex(int count);
};

}  // namespace ih
