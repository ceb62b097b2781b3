// Bullet allocates through its own hook, not operator new; route it through the test counter so the
// physics tests see those allocations too. Bullet's default is malloc/free, so blocks made before this
// runs free safely.
#include <LinearMath/btAlignedAllocator.h>

#include <cstdlib>

#include "engine/testing/AllocCounter.h"

namespace {
void* BulletAlloc(size_t size) { return ih::testing::CountedLibraryMalloc(size); }
void BulletFree(void* p) { std::free(p); }
[[maybe_unused]] const bool gBulletHooked = (btAlignedAllocSetCustom(BulletAlloc, BulletFree), true);
}  // namespace
