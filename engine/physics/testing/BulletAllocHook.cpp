// The physics library allocates through its own lists (engine/physics/PhysicsAllocator.h), not operator
// new; route the blocks those lists take from the heap through the test counter, so the physics tests see
// them too, as the library's own (LibraryAllocationCount).
#include <cstdlib>

#include "engine/physics/PhysicsAllocator.h"
#include "engine/testing/AllocCounter.h"

namespace {
void* BulletAlloc(size_t size) { return ih::testing::CountedLibraryMalloc(size); }
void BulletFree(void* p) { std::free(p); }
[[maybe_unused]] const bool gBulletHooked = (ih::physics_alloc::SetBackend(BulletAlloc, BulletFree), true);
}  // namespace
