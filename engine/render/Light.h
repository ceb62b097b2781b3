#pragma once
// A light. The renderer draws with the first enabled directional light; other kinds are kept for data
// but give no light.
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/render/RenderSystem.h"

namespace ih {

enum class LightType { Spot, Directional, Point };
enum class LightShadows { None, Hard, Soft };

class Light : public Behaviour {
 public:
  LightType type = LightType::Directional;
  Color color{1.f, 0.9568627f, 0.8392157f, 1.f};
  float intensity = 1.f;
  LightShadows shadows = LightShadows::Soft;
  float shadowStrength = 1.f;  // 0..1

  // The first enabled directional light of the current world, if any.
  static Light* Main();

  void OnEnable() override;
  void OnDisable() override;

 private:
  RenderRegistration reg_;
};

}  // namespace ih
