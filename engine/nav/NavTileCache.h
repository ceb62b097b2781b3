#pragma once
// The three hooks Detour's tile cache needs: a compressor, a scratch allocator and the per-tile mesh pass.
#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>

#include <cstddef>
#include <vector>

namespace ih {

// Flags every nav polygon carries; the query filters include it.
inline constexpr unsigned short kNavPolyWalk = 1;

// Layers are a few kilobytes each and decompressed on every carve, so a copy beats real compression.
class NavPassThroughCompressor final : public dtTileCacheCompressor {
 public:
  int maxCompressedSize(int bufferSize) override { return bufferSize; }
  dtStatus compress(const unsigned char* buffer, int bufferSize, unsigned char* compressed,
                    int maxCompressedSize, int* compressedSize) override;
  dtStatus decompress(const unsigned char* compressed, int compressedSize, unsigned char* buffer,
                      int maxBufferSize, int* bufferSize) override;
};

// Bump allocator reset before every tile rebuild. A rebuild that outgrows it falls back to the heap
// once and the buffer grows at the next reset, so steady carving allocates nothing.
class NavScratchAlloc final : public dtTileCacheAlloc {
 public:
  explicit NavScratchAlloc(size_t capacity = 256 * 1024);
  ~NavScratchAlloc() override;
  NavScratchAlloc(const NavScratchAlloc&) = delete;
  NavScratchAlloc& operator=(const NavScratchAlloc&) = delete;

  void reset() override;
  void* alloc(size_t size) override;
  void free(void* ptr) override;
  size_t capacity() const { return buffer_.size(); }
  size_t peak() const { return peak_; }  // most one rebuild has asked for
  void Reserve(size_t bytes);

 private:
  void ReleaseOverflow();
  std::vector<unsigned char> buffer_;
  size_t used_ = 0;
  size_t wanted_ = 0;  // bytes asked for since the last reset, overflow included
  size_t peak_ = 0;
  std::vector<void*> overflow_;
};

class NavMeshProcess final : public dtTileCacheMeshProcess {
 public:
  void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override;
  int maxPolysPerTile = 0;
  int largestTile = 0;  // most polygons seen in one tile, to catch tiles the poly ids cannot address
};

}  // namespace ih
