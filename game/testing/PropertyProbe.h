#pragma once
// A component with a few by-name setters that records every call, to see what an item pushes.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"

namespace ih {

class PropertyProbe : public Behaviour {
 public:
  std::vector<std::pair<std::string, float>> calls;
  void SetTopSpeed(float v) { calls.emplace_back("SetTopSpeed", v); }
  void SetTurbo(float v) { calls.emplace_back("SetTurbo", v); }
  void SetDamage(float v) { calls.emplace_back("SetDamage", v); }
};

}  // namespace ih
