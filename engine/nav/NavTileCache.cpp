/*
 * Supplies the tile cache with a compressor that copies, scratch memory from one growing buffer,
 * and a pass that marks new polygons walkable. The copy runs both when layers are first built and
 * when the cache unpacks them to mesh a tile. Scratch blocks live until the next reset, and the
 * polygon pass also records the largest tile, which NavWorld::Build checks afterwards.
 */
#include "engine/nav/NavTileCache.h"

#include <recastnavigation/DetourNavMeshBuilder.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/Log.h"

namespace ih {

dtStatus NavPassThroughCompressor::compress(const unsigned char* buffer, int bufferSize, unsigned char* compressed,
                                            int maxCompressedSize, int* compressedSize) {
  if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
  std::memcpy(compressed, buffer, static_cast<size_t>(bufferSize));
  *compressedSize = bufferSize;
  return DT_SUCCESS;
}

dtStatus NavPassThroughCompressor::decompress(const unsigned char* compressed, int compressedSize,
                                              unsigned char* buffer, int maxBufferSize, int* bufferSize) {
  if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
  std::memcpy(buffer, compressed, static_cast<size_t>(compressedSize));
  *bufferSize = compressedSize;
  return DT_SUCCESS;
}

namespace {
constexpr size_t kAlign = 16;
// Adding 15 and clearing the low four bits rounds up to 16: 1 becomes 16, 16 stays and 17 becomes
// 32.
size_t AlignUp(size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }
}  // namespace

NavScratchAlloc::NavScratchAlloc(size_t capacity) : buffer_(AlignUp(capacity)) { overflow_.reserve(16); }

NavScratchAlloc::~NavScratchAlloc() { ReleaseOverflow(); }

void NavScratchAlloc::ReleaseOverflow() {
  for (void* p : overflow_) std::free(p);
  overflow_.clear();
}

void NavScratchAlloc::reset() {
  ReleaseOverflow();
  // Growing moves the buffer, which is fine here because a reset ends the life of all earlier
  // blocks. Half as much again is added, so slightly larger rebuilds still fit.
  if (wanted_ > buffer_.size()) buffer_.resize(AlignUp(wanted_ + wanted_ / 2));
  used_ = 0;
  wanted_ = 0;
}

void NavScratchAlloc::Reserve(size_t bytes) {
  // Call this right after a reset; blocks handed out before it would point into the old buffer.
  if (bytes > buffer_.size()) buffer_.resize(AlignUp(bytes));
}

void* NavScratchAlloc::alloc(size_t size) {
  size = AlignUp(std::max<size_t>(size, 1));
  wanted_ += size;
  peak_ = std::max(peak_, wanted_);
  // vector storage comes from operator new, which aligns to at least 16.
  if (used_ + size <= buffer_.size()) {
    void* p = buffer_.data() + used_;
    used_ += size;
    return p;
  }
  void* p = std::aligned_alloc(kAlign, size);
  if (p) overflow_.push_back(p);
  return p;
}

// Everything goes at reset; the tile cache frees in no particular order.
void NavScratchAlloc::free(void*) {}

void NavMeshProcess::process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) {
  for (int i = 0; i < params->polyCount; ++i) {
    polyAreas[i] = 0;
    polyFlags[i] = kNavPolyWalk;
  }
  // Tested against the largest tile so far, so carving the same oversized tile again does not
  // repeat the message.
  if (params->polyCount > maxPolysPerTile && maxPolysPerTile > 0 && params->polyCount > largestTile) {
    Log::Error(Str("NavWorld: a tile has ", params->polyCount, " polygons, more than the ", maxPolysPerTile,
                   " its ids can address; use a smaller tile size"));
  }
  largestTile = std::max(largestTile, params->polyCount);
}

}  // namespace ih
