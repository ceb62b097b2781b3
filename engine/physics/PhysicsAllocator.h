#pragma once
// Every block the physics library asks for goes through free lists by size: a shot's body, shapes and
// broadphase entries are made and freed with every launch, and once a level has seen its busiest moment
// those come back from the lists instead of the heap. Blocks are never handed back to the heap (the
// lists stay at the peak); blocks of more than 4 KiB go straight to it. Safe from any thread.
#include <cstddef>

namespace ih::physics_alloc {

// Installs the lists as the library's allocator; runs before the first physics world exists and must
// run before the library allocates anything. Later calls do nothing.
void Install();

// Where the lists get new blocks (malloc and free by default). Test programs route this through their
// allocation counter, so what still reaches the heap is seen.
using BackendAlloc = void* (*)(std::size_t);
using BackendFree = void (*)(void*);
void SetBackend(BackendAlloc alloc, BackendFree free);

}  // namespace ih::physics_alloc
