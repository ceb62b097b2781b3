#pragma once
// Counts heap allocations made through global operator new and through Bullet's allocator, so a test can
// prove a code path allocates nothing. Linked into the physics tests only.
#include <cstdint>

namespace ih::testing {

uint64_t AllocationCount();

// Allocations since construction.
class AllocationScope {
 public:
  AllocationScope() : start_(AllocationCount()) {}
  uint64_t count() const { return AllocationCount() - start_; }

 private:
  uint64_t start_;
};

}  // namespace ih::testing
