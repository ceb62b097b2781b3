#pragma once
// Voxelises level geometry into compressed tile-cache layers, one or more per tile.
#include <string>
#include <vector>

#include "engine/nav/NavWorld.h"

struct dtTileCacheCompressor;

namespace ih {

struct NavTileLayer {
  int tx = 0, ty = 0;
  unsigned char* data = nullptr;  // dtAlloc'd; the tile cache takes it over
  int size = 0;
};

struct NavLayerSet {
  NavLayerSet() = default;
  ~NavLayerSet();
  NavLayerSet(const NavLayerSet&) = delete;
  NavLayerSet& operator=(const NavLayerSet&) = delete;

  Vector3 bmin, bmax;
  int tilesX = 0, tilesZ = 0;
  float tileWidth = 0.f;
  std::vector<NavTileLayer> layers;
};

// Checks the settings alone; returns an empty string or what is wrong.
std::string CheckNavSettings(const NavBuildSettings& s);

// Logs the reason and returns false on bad input.
bool BuildNavLayers(const NavBuildInput& input, const NavBuildSettings& settings, dtTileCacheCompressor& comp,
                    NavLayerSet& out);

}  // namespace ih
