#pragma once
// How a place looks around its objects: the sky behind everything, the ambient light that fills the
// shadows, distance haze, and optionally the colour and angle of the sun. A level carries its own, so
// each has its own mood; the one with the highest priority among the enabled ones is drawn (the later
// one on a tie).
//
//   {"type": "Environment", "priority": 1, "skyTop": "#3A6FB0", "skyHorizon": "#C8D8E0",
//    "skyGround": "#6B6250", "ambientColor": "#8A8C90", "fogColor": "#C8D8E0", "fogDensity": 0.006,
//    "setSun": true, "sunColor": "#FFE8C0", "sunIntensity": 1.2, "sunRotation": [50, -30, 0]}
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/render/RenderSystem.h"

namespace ih {

class Environment : public Behaviour {
 public:
  float priority = 0.f;
  // Straight up, at eye level, and below the horizon (what shows past the edge of the ground).
  Color skyTop{0.23f, 0.44f, 0.69f, 1.f};
  Color skyHorizon{0.78f, 0.85f, 0.88f, 1.f};
  Color skyGround{0.42f, 0.38f, 0.31f, 1.f};
  Color ambientColor{0.5f, 0.54f, 0.6f, 1.f};
  Color fogColor{0.78f, 0.85f, 0.88f, 1.f};
  float fogDensity = 0.f;  // per world unit; 0 is no haze
  // With setSun, the main directional light takes these colours and this angle when the environment starts.
  bool setSun = false;
  Color sunColor{1.f, 0.9568627f, 0.8392157f, 1.f};
  float sunIntensity = 1.f;
  Vector3 sunRotation{50.f, -30.f, 0.f};  // Euler degrees

  // The environment drawn now: the enabled one with the highest priority; null without any.
  static Environment* Current();

  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

 private:
  RenderRegistration reg_;
};

}  // namespace ih
