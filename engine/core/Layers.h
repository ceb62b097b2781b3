#pragma once
#include <string>

namespace ih {

// The 32 object layers by name. The engine names a few; the game names the rest from its settings.
class Layers {
 public:
  static int NameToLayer(const std::string& name);  // -1 when unknown
  static std::string LayerToName(int layer);        // "" when unnamed
  static void SetName(int layer, const std::string& name);
  static int GetMask(std::initializer_list<const char*> names);
  static constexpr int Default = 0;
  static constexpr int IgnoreRaycast = 2;
  static constexpr int UI = 5;
  static constexpr int kDefaultRaycastLayers = ~(1 << IgnoreRaycast);
  static constexpr int kAllLayers = ~0;
};

}  // namespace ih
