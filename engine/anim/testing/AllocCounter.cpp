/*
 * Replaces the global operator new and delete so that tests can measure how many allocations a
 * piece of code makes. The operators go through two counting helpers, and a test reads
 * AllocationCount() before and after the code to take the difference.
 */
#include "engine/anim/testing/AllocCounter.h"

#include <cstdlib>
#include <new>

namespace {

uint64_t gAllocations = 0;  // the tests are single-threaded

void* Counted(std::size_t size) {
  // Counts the attempt before malloc runs, so a failed allocation is included.
  ++gAllocations;
  // malloc(0) may return null, which operator new would take for failure.
  return std::malloc(size ? size : 1);
}

void* CountedAligned(std::size_t size, std::size_t alignment) {
  ++gAllocations;
  void* p = nullptr;
  // posix_memalign rejects alignments below the pointer size: with 8-byte pointers, 4 becomes 8.
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  return posix_memalign(&p, alignment, size ? size : 1) == 0 ? p : nullptr;
}

}  // namespace

namespace ih::animtest {
uint64_t AllocationCount() { return gAllocations; }
}  // namespace ih::animtest

void* operator new(std::size_t size) {
  if (void* p = Counted(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Counted(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Counted(size); }
void* operator new(std::size_t size, std::align_val_t a) {
  if (void* p = CountedAligned(size, static_cast<std::size_t>(a))) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t a) { return operator new(size, a); }
// free() accepts memory from both malloc and posix_memalign, so every form of delete can share it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
