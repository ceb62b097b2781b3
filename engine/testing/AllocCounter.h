#pragma once
// Counts heap allocations made through the global operator new, so a test can show that a path allocates
// nothing once warm. Test programs that use it link the `ih_alloc_counter` library (TEST_LIBS), which
// replaces the global operator new and delete for that program only.
#include <cstddef>
#include <cstdint>

namespace ih::testing {

uint64_t AllocationCount();
// Bytes asked for by those allocations (what was requested, not what the heap rounded it up to).
uint64_t AllocatedBytes();
// For allocators that bypass operator new (a physics or navigation library's own hooks).
void* CountedMalloc(std::size_t size);

// Allocations since construction.
class AllocationScope {
 public:
  AllocationScope() : start_(AllocationCount()) {}
  uint64_t count() const { return AllocationCount() - start_; }

 private:
  uint64_t start_;
};

}  // namespace ih::testing
