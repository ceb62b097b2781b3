#pragma once
// Counts heap allocations through global operator new, so a test can show a path allocates nothing.
// Linked into the render tests only.
#include <cstdint>

namespace ih::testing {

uint64_t AllocationCount();

class AllocationScope {
 public:
  AllocationScope() : start_(AllocationCount()) {}
  uint64_t count() const { return AllocationCount() - start_; }

 private:
  uint64_t start_;
};

}  // namespace ih::testing
