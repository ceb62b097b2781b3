/*
 * Replaces the program's global operator new and delete with versions built on malloc,
 * posix_memalign and free, adding up requests on the way. Plain forms go through CountedMalloc and
 * aligned ones through CountedAligned, and both return null on failure, which the throwing forms
 * turn into std::bad_alloc. Deletes leave the totals alone, so these only grow and do not show
 * what is still live.
 */
#include "engine/testing/AllocCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Constant-initialised, so allocations made by other files' static constructors can already be
// counted.
std::atomic<uint64_t> gAllocations{0};
std::atomic<uint64_t> gBytes{0};

void* CountedAligned(std::size_t size, std::size_t alignment) {
  // Counted before the attempt, so a failed request is included. Relaxed order is enough for plain
  // totals, but the two counters are not updated as a pair.
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  gBytes.fetch_add(size, std::memory_order_relaxed);
  void* p = nullptr;
  // posix_memalign rejects alignments below pointer size: with 8-byte pointers, 4 becomes 8.
  if (alignment < sizeof(void*)) alignment = sizeof(void*);
  return posix_memalign(&p, alignment, size ? size : 1) == 0 ? p : nullptr;
}
}  // namespace

namespace ih::testing {
uint64_t AllocationCount() { return gAllocations.load(std::memory_order_relaxed); }
uint64_t AllocatedBytes() { return gBytes.load(std::memory_order_relaxed); }
void* CountedMalloc(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  gBytes.fetch_add(size, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like failure, so one byte is requested while zero
  // is counted.
  return std::malloc(size ? size : 1);
}
}  // namespace ih::testing

using ih::testing::CountedMalloc;

// Every form, nothrow and aligned ones included: the standard library asks for those too, and all of them
// are freed by the deletes below.
void* operator new(std::size_t size) {
  if (void* p = CountedMalloc(size)) return p;
  throw std::bad_alloc();
}
// Forwards to the single-object form, so an array is counted once.
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return CountedMalloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return CountedMalloc(size); }
void* operator new(std::size_t size, std::align_val_t a) {
  if (void* p = CountedAligned(size, std::size_t(a))) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t a) { return operator new(size, a); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return CountedAligned(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return CountedAligned(size, std::size_t(a));
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
