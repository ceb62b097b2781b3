#include "engine/physics/PhysicsAllocator.h"

#include <LinearMath/btAlignedAllocator.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace ih::physics_alloc {
namespace {

constexpr std::size_t kStep = 16;           // size classes, and the header that keeps blocks aligned
constexpr std::size_t kLargest = 4096;      // larger blocks are not kept
constexpr std::size_t kClasses = kLargest / kStep;
constexpr std::uint32_t kUnpooled = 0xffffffffu;

struct FreeNode {
  FreeNode* next;
};

struct Lists {
  std::mutex mutex;  // the physics step may run beside the main thread
  FreeNode* free[kClasses] = {};
  BackendAlloc alloc = [](std::size_t n) { return std::malloc(n); };
  BackendFree release = [](void* p) { std::free(p); };
};
Lists& L() {
  static Lists* lists = new Lists();  // never destroyed: blocks may be freed during static destruction
  return *lists;
}

// The header holds the size class (or kUnpooled) in front of the block Bullet gets.
void* Alloc(std::size_t size) {
  Lists& l = L();
  const std::size_t total = size + kStep;
  if (total <= kLargest) {
    const std::size_t c = (total + kStep - 1) / kStep - 1;
    void* raw = nullptr;
    {
      std::lock_guard lock(l.mutex);
      if (FreeNode* n = l.free[c]) {
        l.free[c] = n->next;
        raw = n;
      }
    }
    if (!raw) raw = l.alloc((c + 1) * kStep);
    if (!raw) return nullptr;
    *static_cast<std::uint32_t*>(raw) = static_cast<std::uint32_t>(c);
    return static_cast<char*>(raw) + kStep;
  }
  void* raw = l.alloc(total);
  if (!raw) return nullptr;
  *static_cast<std::uint32_t*>(raw) = kUnpooled;
  return static_cast<char*>(raw) + kStep;
}

void Free(void* p) {
  if (!p) return;
  Lists& l = L();
  void* raw = static_cast<char*>(p) - kStep;
  const std::uint32_t c = *static_cast<std::uint32_t*>(raw);
  if (c == kUnpooled) {
    l.release(raw);
    return;
  }
  std::lock_guard lock(l.mutex);
  auto* n = static_cast<FreeNode*>(raw);
  n->next = l.free[c];
  l.free[c] = n;
}

}  // namespace

void Install() {
  static const bool installed = (btAlignedAllocSetCustom(Alloc, Free), true);
  (void)installed;
}

void SetBackend(BackendAlloc alloc, BackendFree free) {
  Lists& l = L();
  std::lock_guard lock(l.mutex);
  l.alloc = alloc;
  l.release = free;
}

// Before anything in the program makes a physics object.
[[maybe_unused]] const bool gInstalledAtStart = (Install(), true);

}  // namespace ih::physics_alloc
