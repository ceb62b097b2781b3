#pragma once
#include <string>
#include <vector>

#include "engine/assets/Resources.h"

namespace ih {

// Project physics settings, read from the asset at kPath when a world's physics starts.
//   {"type": "PhysicsSettings", "layers": ["Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI",
//    "", "", "Ground", "Player"], "ignoredPairs": [["Player", "Bullet"], ["9", "9"]], "gravity": [0, -20, 0]}
// Layer names go by index (empty entries keep the current name); a pair names two layers, by name or
// number, that do not collide.
class PhysicsSettings : public AssetRecord {
 public:
  static constexpr const char* kPath = "settings/Physics";
  std::vector<std::string> layers;
  std::vector<std::vector<std::string>> ignoredPairs;
  Vector3 gravity{0, -9.81f, 0};
  bool queriesHitTriggers = false;
};

}  // namespace ih
