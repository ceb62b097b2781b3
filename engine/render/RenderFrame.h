#pragma once
// One frame for the desktop renderer, filled by the engine from its scene. Plain data: no GL, no SDL, so
// headless code can build it (and tests can inspect it) without a display.
//
// World is left-handed, y up, z forward, x right. Colours are the designers' (sRGB) values; the renderer
// converts them to linear light itself. Emission may exceed 1 to glow through bloom.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector.h"

namespace ih {

class Mesh;

struct RenderCamera {
  Vector3 position{0, 1, -10};
  Quaternion rotation;
  float fieldOfView = 60.f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.f;
};

struct DirectionalLight {
  // The way the light travels (the light object's forward), not the way to the light.
  Vector3 direction{-0.3213938f, -0.7660444f, 0.5566704f};
  Color color{1.f, 0.9568627f, 0.8392157f, 1.f};
  float intensity = 1.f;
  float shadowStrength = 1.f;  // 0..1, how dark a full shadow is
};

// The second set of names is the quality setting's (QualitySettings::shadows): "All" means soft shadows too.
enum class ShadowQuality : uint8_t { Off, Hard, Soft, Disable = Off, HardOnly = Hard, All = Soft };

// Texture slots index RenderFrame::textures; -1 means untextured.
struct MeshDraw {
  const Mesh* mesh = nullptr;
  Matrix4x4 world;
  Color color = Color::white();      // main colour; alpha below 1 draws it blended, after the opaque ones
  Color emission = Color::black();   // black unless the material's emission keyword is on
  int texture = -1;
  Vector2 textureScale{1, 1};
  Vector2 textureOffset{0, 0};
  bool castShadows = true;
  bool receiveShadows = true;
};

// A camera-facing square (particles). Without a texture it is a soft round dot.
struct RenderBillboard {
  Vector3 position;
  float size = 1.f;
  float rotation = 0.f;  // degrees, around the view axis
  Color color = Color::white();
  int texture = -1;
  bool additive = false;
};

// Trails: a camera-facing strip through points [firstPoint, firstPoint + pointCount) of ribbonPoints,
// oldest first; u runs 0..1 along it.
struct RibbonPoint {
  Vector3 position;
  float width = 1.f;
  Color color = Color::white();
};
struct Ribbon {
  uint32_t firstPoint = 0;
  uint32_t pointCount = 0;
  int texture = -1;
  bool additive = false;
};

struct PostProcessSettings {
  bool bloom = false;
  float bloomIntensity = 1.f;
  float bloomThreshold = 1.f;  // linear brightness where glow starts
  Color vignetteColor = Color::black();
  float vignetteIntensity = 0.f;   // 0 is off; 0..1
  float vignetteSmoothness = 0.2f; // 0.01..1
};

// A gradient behind everything, in place of the flat clear colour, and haze that fades distant surfaces
// towards fogColor (1 - e^(-density × distance)).
struct SkySettings {
  bool enabled = false;
  Color top = Color::white();
  Color horizon = Color::white();
  Color ground = Color::white();
  Color fogColor = Color::white();
  float fogDensity = 0.f;
};

struct RenderFrame {
  RenderCamera camera;
  Color clearColor{0.19215687f, 0.3019608f, 0.4745098f, 1.f};
  Color ambientColor{0.5f, 0.54f, 0.6f, 1.f};
  DirectionalLight light;
  ShadowQuality shadows = ShadowQuality::Soft;
  float shadowDistance = 50.f;  // side of the square around the focus that gets shadows
  // Centre of the shadowed area; by default half the shadow distance ahead of the camera.
  std::optional<Vector3> shadowFocus;

  // Texture paths (relative to the renderer's asset root, extension optional) or names registered with
  // the renderer. Keep the list stable between frames: resolving an unchanged list costs nothing.
  std::vector<std::string> textures;
  std::vector<MeshDraw> meshes;
  std::vector<RenderBillboard> billboards;
  std::vector<RibbonPoint> ribbonPoints;
  std::vector<Ribbon> ribbons;
  PostProcessSettings post;
  SkySettings sky;

  // Empties the draw lists but keeps their memory, so a steady scene allocates nothing per frame.
  void ClearDraws() {
    meshes.clear();
    billboards.clear();
    ribbonPoints.clear();
    ribbons.clear();
  }
  // Index of `path` in textures, appended if new.
  int TextureIndex(const std::string& path) {
    for (size_t i = 0; i < textures.size(); ++i)
      if (textures[i] == path) return static_cast<int>(i);
    textures.push_back(path);
    return static_cast<int>(textures.size() - 1);
  }
};

// Camera maths shared by the renderer and by engine code that projects points (health bars, pointer rays).
namespace CameraMath {

// World to view: view x right, y up, z forward (left-handed like the world).
inline Matrix4x4 View(const RenderCamera& c) {
  Vector3 r = c.rotation * Vector3::right(), u = c.rotation * Vector3::up(), f = c.rotation * Vector3::forward();
  Matrix4x4 m;
  m.m[0][0] = r.x, m.m[1][0] = r.y, m.m[2][0] = r.z, m.m[3][0] = -Vector3::Dot(r, c.position);
  m.m[0][1] = u.x, m.m[1][1] = u.y, m.m[2][1] = u.z, m.m[3][1] = -Vector3::Dot(u, c.position);
  m.m[0][2] = f.x, m.m[1][2] = f.y, m.m[2][2] = f.z, m.m[3][2] = -Vector3::Dot(f, c.position);
  return m;
}

// View to OpenGL clip space (depth -1 at the near plane, +1 at the far plane). +x stays on the right.
inline Matrix4x4 Projection(const RenderCamera& c, float aspect) {
  float f = 1.f / std::tan(c.fieldOfView * 0.5f * Mathf::Deg2Rad);
  float n = c.nearClipPlane, fa = c.farClipPlane;
  Matrix4x4 m;
  m.m[0][0] = f / (aspect > 0.f ? aspect : 1.f);
  m.m[1][1] = f;
  m.m[2][2] = (fa + n) / (fa - n);
  m.m[3][2] = -2.f * fa * n / (fa - n);
  m.m[2][3] = 1.f;
  m.m[3][3] = 0.f;
  return m;
}

// (0,0) bottom left to (1,1) top right; z is the distance in front of the camera;
// points behind it (z < 0) come out mirrored through the centre, as callers of this kind of function expect.
inline Vector3 WorldToViewportPoint(const RenderCamera& c, float aspect, Vector3 world) {
  Vector3 v = View(c).MultiplyPoint(world);
  Vector3 ndc = Projection(c, aspect).MultiplyPoint4(v);
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, v.z};
}

// Unit direction in world space of the ray from the camera through a viewport point.
inline Vector3 ViewportPointToDirection(const RenderCamera& c, float aspect, Vector2 viewport) {
  float t = std::tan(c.fieldOfView * 0.5f * Mathf::Deg2Rad);
  Vector3 local{(viewport.x * 2.f - 1.f) * t * aspect, (viewport.y * 2.f - 1.f) * t, 1.f};
  return (c.rotation * local).normalized();
}

}  // namespace CameraMath

}  // namespace ih
